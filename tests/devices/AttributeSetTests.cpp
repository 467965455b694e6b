// The attribute set (libvornattributes.so), used exactly as a plug-in uses
// it: through the public header only.

#include "vorn/VornAttributeSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using VornPluginCommon::VornAttributeSet;

namespace
{
/** Owns one reference to a boundary object for the test's scope. */
template <class T>
struct Ref
{
    // Takes over the reference that the caller already owns and does not raise the count; a new
    // set starts with one, which the destructor gives back.
    explicit Ref (T* p = nullptr) : ptr (p) {}
    ~Ref()
    {
        if (ptr != nullptr)
            ptr->release();
    }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would release it twice.
    Ref (const Ref&) = delete;
    T* operator->() const { return ptr; }
    // Hands the slot to a call that fills in a pointer already counted for the caller. Use it on
    // an empty Ref only: a pointer held before would be overwritten and its reference lost.
    T** out() { return &ptr; }
    T* ptr;
};

// Gives "<absent>" when the name is not found, so that a missing attribute can be told from one
// with empty text.
std::string textOf (VornAttributeSet_I* set, const char* name)
{
    VornAttributeValue_I* value = nullptr;
    if (set->getAttributeValue (name, &value) != VornResult_Success)
        return "<absent>";
    // The text is copied while the reference is still held, because the bytes belong to the value
    // object.
    std::string text (value->getData());
    value->release();
    return text;
}

// Keeps the iterator's order, which the tests compare directly, and returns no names when there is
// no iterator.
std::vector<std::string> namesOf (VornAttributeSet_I* set)
{
    std::vector<std::string> names;
    Ref<VornObjectIterator_I<VornAttribute_I>> it;
    if (set->getAttributeIterator (it.out()) != VornResult_Success)
        return names;
    VornAttribute_I* attribute = nullptr;
    while (it->next (&attribute) == VornResult_Success)
    {
        // Each attribute arrives with a reference for the caller, so the name is copied first and
        // the attribute released before the next step.
        names.emplace_back (attribute->getName());
        attribute->release();
    }
    return names;
}

/** A set of another implementation, for the foreign-set rule. */
class ForeignSet : public VornAttributeSet
{
public:
    // Only the reported class name differs. The type still derives from VornAttributeSet, so a
    // dynamic_cast would accept it, and a refusal has to come from the name.
    const char* getClassName() const override { return "SomethingElse"; }
};
} // namespace

TEST (AttributeSet, StartsWithOneReferenceAndCounts)
{
    // Held by a plain pointer and not by Ref, since the returned counts, down to the final 0, are
    // what is being tested.
    auto* set = new VornAttributeSet();
    EXPECT_EQ (set->retain(), 2);
    EXPECT_EQ (set->release(), 1);
    EXPECT_STREQ (set->getClassName(), "VornAttributeSet");
    EXPECT_STREQ (VornAttributeSet::m_class_name, "VornAttributeSet");
    EXPECT_EQ (set->getAccess(), 65535u);
    EXPECT_EQ (set->release(), 0);

    auto* limited = new VornAttributeSet (7);
    EXPECT_EQ (limited->getAccess(), 7u);
    limited->release();
}

TEST (AttributeSet, ReplacementKeepsOneEntryAndOldValuesStay)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    ASSERT_EQ (set->setAttributeFromText ("device.band-name", "First", 65535), 0);
    // This reference is kept across the replacement below, which must therefore put in a new value
    // object and not write over the old bytes.
    VornAttributeValue_I* before = nullptr;
    ASSERT_EQ (set->getAttributeValue ("device.band-name", &before), 0);
    ASSERT_EQ (set->setAttributeFromText ("device.band-name", "Second", 65535), 0);
    EXPECT_EQ (set->getAttributeCount(), 1u);
    EXPECT_STREQ (before->getData(), "First");
    before->release();
    EXPECT_EQ (textOf (set.ptr, "device.band-name"), "Second");

    // Replacement by another type.
    ASSERT_EQ (set->setAttributeFromUInteger ("device.band-name", 5, 65535), 0);
    // The type belongs to the value and not to the name, so it changes with the replacement while
    // the count stays at one.
    EXPECT_EQ (set->getAttributeType ("device.band-name"), VornDataType_UInteger);
    EXPECT_EQ (set->getAttributeCount(), 1u);
}

TEST (AttributeSet, TextAndBinaryWidths)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    set->setAttributeFromText ("empty", "", 65535);
    VornAttributeValue_I* value = nullptr;
    ASSERT_EQ (set->getAttributeValue ("empty", &value), 0);
    // The size of a text includes its closing zero: 1 for the empty text here and 4 for "abc"
    // below.
    EXPECT_EQ (value->getSize(), 1u);
    EXPECT_TRUE (value->isText());
    EXPECT_EQ (value->getData()[0], '\0');
    value->release();

    set->setAttributeFromText ("name", "abc", 65535);
    ASSERT_EQ (set->getAttributeValue ("name", &value), 0);
    EXPECT_EQ (value->getSize(), 4u);
    value->release();

    // The zeros inside would end a text after its first byte, so the size of 5 and the memcmp show
    // that binary data is kept by length and gets no closing zero.
    const char bytes[] = { 1, 0, 2, 0, 3 };
    set->setAttributeFromBinary ("workout.raw", bytes, 5, 65535);
    ASSERT_EQ (set->getAttributeValue ("workout.raw", &value), 0);
    EXPECT_EQ (value->getSize(), 5u);
    EXPECT_FALSE (value->isText());
    EXPECT_EQ (std::memcmp (value->getData(), bytes, 5), 0);
    value->release();
    EXPECT_EQ (set->getAttributeType ("workout.raw"), VornDataType_Binary);

    // The names here must match the five calls below. These widths also decide which typed getters
    // accept a value: one byte for a boolean, four for the 32-bit integers, eight for a real or a
    // 64-bit integer.
    const std::pair<const char*, unsigned> widths[] = { { "b", 1 }, { "s", 4 }, { "u", 4 }, { "r", 8 }, { "l", 8 } };
    set->setAttributeFromBoolean ("b", true, 65535);
    set->setAttributeFromSInteger ("s", -1, 65535);
    set->setAttributeFromUInteger ("u", 1, 65535);
    set->setAttributeFromReal ("r", 1.5, 65535);
    set->setAttributeFromS64Integer ("l", 1, 65535);
    for (auto& [name, width] : widths)
    {
        ASSERT_EQ (set->getAttributeValue (name, &value), 0) << name;
        EXPECT_EQ (value->getSize(), width) << name;
        EXPECT_FALSE (value->isText());
        value->release();
    }
}

TEST (AttributeSet, RemovalByEmptyBinary)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    set->setAttributeFromText ("device.firmware.image", "x", 65535);
    // Either a size of zero or a null pointer is enough to remove an entry. Here the pointer is
    // valid and the size 0; further down the pointer is null and the size 10.
    EXPECT_EQ (set->setAttributeFromBinary ("device.firmware.image", "abc", 0, 65535), 0);
    EXPECT_EQ (set->getAttributeType ("device.firmware.image"), VornDataType_None);
    EXPECT_EQ (set->getAttributeCount(), 0u);
    set->setAttributeFromUInteger ("x", 1, 65535);
    EXPECT_EQ (set->setAttributeFromBinary ("x", nullptr, 10, 65535), 0);
    EXPECT_EQ (set->getAttributeCount(), 0u);
    // Removing an absent name is fine too.
    EXPECT_EQ (set->setAttributeFromBinary ("never", nullptr, 0, 65535), 0);
}

TEST (AttributeSet, TypedValuesRoundTrip)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    // Both 32-bit halves are non-zero and differ, so a value cut to 32 bits or with its halves
    // swapped would not compare equal.
    const int64_t big = 0x123456789ABCDEF0LL;
    set->setAttributeFromS64Integer ("sample.lsts", big, 65535);
    int64_t big2 = 0;
    EXPECT_EQ (set->getAttributeAsS64Integer ("sample.lsts", &big2), 0);
    EXPECT_EQ (big2, big);
    set->setAttributeFromS64Integer ("neg", -5, 65535);
    EXPECT_EQ (set->getAttributeAsS64Integer ("neg", &big2), 0);
    EXPECT_EQ (big2, -5);

    // The getter goes by width and not by stored type: the four bytes of 0xFFFFFFFF read as a
    // signed number give -1.
    set->setAttributeFromUInteger ("u", 0xFFFFFFFFu, 65535);
    int asSigned = 0;
    EXPECT_EQ (set->getAttributeAsSInteger ("u", &asSigned), 0);  // same four bytes
    EXPECT_EQ (asSigned, -1);
    unsigned int u = 0;
    EXPECT_EQ (set->getAttributeAsUInteger ("u", &u), 0);
    EXPECT_EQ (u, 0xFFFFFFFFu);

    set->setAttributeFromReal ("athlete.1.height", 182.5, 65535);
    double d = 0;
    EXPECT_EQ (set->getAttributeAsReal ("athlete.1.height", &d), 0);
    EXPECT_DOUBLE_EQ (d, 182.5);

    set->setAttributeFromBoolean ("device.status.accel-present", true, 65535);
    // Starts as the opposite of the stored value, so a getter that reported success without
    // writing would be caught.
    bool b = false;
    EXPECT_EQ (set->getAttributeAsBoolean ("device.status.accel-present", &b), 0);
    EXPECT_TRUE (b);

    set->setAttributeFromSInteger ("device.clock.gmtOffset", -3600, 65535);
    EXPECT_EQ (set->getAttributeAsSInteger ("device.clock.gmtOffset", &asSigned), 0);
    EXPECT_EQ (asSigned, -3600);
}

TEST (AttributeSet, GettersNeverReadPastTheStoredBytes)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    set->setAttributeFromBoolean ("flag", true, 65535);
    set->setAttributeFromUInteger ("u", 7, 65535);
    set->setAttributeFromText ("t", "", 65535);

    // A refused getter must leave its output alone, so each output starts with a value that the
    // set does not hold. The pairs are one stored byte read as four, four read as eight, and the
    // single closing zero of an empty text read as eight.
    int i = 42;
    EXPECT_EQ (set->getAttributeAsSInteger ("flag", &i), VornResult_ValueTooNarrow);
    EXPECT_EQ (i, 42);
    int64_t l = 42;
    EXPECT_EQ (set->getAttributeAsS64Integer ("u", &l), VornResult_ValueTooNarrow);
    EXPECT_EQ (l, 42);
    double d = 4.5;
    EXPECT_EQ (set->getAttributeAsReal ("t", &d), VornResult_ValueTooNarrow);
    EXPECT_EQ (d, 4.5);
    // A narrower getter reads the first bytes.
    bool b = false;
    // On a little-endian machine the first of the four bytes is 7, and a non-zero byte reads as
    // true.
    EXPECT_EQ (set->getAttributeAsBoolean ("u", &b), 0);
    EXPECT_TRUE (b);
}

TEST (AttributeSet, AbsentNames)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    unsigned int u = 9;
    EXPECT_EQ (set->getAttributeAsUInteger ("nope", &u), VornResult_NotFound);
    EXPECT_EQ (u, 9u);
    // A dummy that must not be dereferenced; it starts non-null so that the check below can show
    // the failed call cleared it. The typed getters differ here and leave their output as it was.
    VornAttributeValue_I* value = reinterpret_cast<VornAttributeValue_I*> (1);
    EXPECT_EQ (set->getAttributeValue ("nope", &value), VornResult_NotFound);
    EXPECT_EQ (value, nullptr);
    EXPECT_EQ (set->getAttributeType ("nope"), VornDataType_None);
    EXPECT_FALSE (set->isDirty ("nope"));
    EXPECT_FALSE (set->getAttributeMetadata ("nope").dirty);
    VornPluginCommon::AttributeMetadata m { true };
    // Setting metadata on an absent name has a result code of its own, NoValue, where the getters
    // return NotFound. It creates no entry to hold the flag.
    EXPECT_EQ (set->setAttributeMetadata ("nope", m), VornResult_NoValue);
}

// Null text is an error and not a removal, unlike null binary data.
TEST (AttributeSet, NullTextIsRefused)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    EXPECT_EQ (set->setAttributeFromText ("device.band-name", nullptr, 65535), VornResult_InvalidArgument);
    EXPECT_EQ (set->getAttributeCount(), 0u);
    EXPECT_EQ (set->getAttributeType ("device.band-name"), VornDataType_None);
    set->setAttributeFromText ("device.band-name", "kept", 65535);
    // The refusal must come before the stored value is touched, so the earlier text survives.
    EXPECT_EQ (set->setAttributeFromText ("device.band-name", nullptr, 65535), VornResult_InvalidArgument);
    EXPECT_EQ (textOf (set.ptr, "device.band-name"), "kept");
    EXPECT_EQ (set->setAttributeFromUInteger (nullptr, 1, 65535), VornResult_InvalidArgument);
}

TEST (AttributeSet, DirtyFlagsAndMetadata)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    // Without an explicit flag a newly set attribute starts dirty.
    set->setAttributeFromText ("a", "1", 65535);
    EXPECT_TRUE (set->isDirty ("a"));
    set->clean ("a");
    EXPECT_FALSE (set->isDirty ("a"));
    set->dirty ("a");
    EXPECT_TRUE (set->getAttributeMetadata ("a").dirty);
    // In this overload the bool before the access is the dirty flag, so the attribute starts
    // clean.
    set->setAttributeFromText ("b", "2", false, 65535);
    EXPECT_FALSE (set->isDirty ("b"));
    // The braces set the dirty flag, and the change shows through isDirty as well: both ways reach
    // the same state.
    VornPluginCommon::AttributeMetadata m { true };
    EXPECT_EQ (set->setAttributeMetadata ("b", m), 0);
    EXPECT_TRUE (set->isDirty ("b"));
}

TEST (AttributeSet, AttributeObjects)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    // 12 differs from the set's default of 65535, so the check below shows that the access is kept
    // for each attribute.
    set->setAttributeFromText ("device.serialNumber", "SN1", 12);
    Ref<VornObjectIterator_I<VornAttribute_I>> it;
    ASSERT_EQ (set->getAttributeIterator (it.out()), 0);
    // The iterator, the attribute and the value each carry a reference of their own, and the Refs
    // release them in reverse order at the end of the test.
    Ref<VornAttribute_I> attribute;
    ASSERT_EQ (it->next (attribute.out()), 0);
    EXPECT_STREQ (attribute->getName(), "device.serialNumber");
    EXPECT_EQ (attribute->getAccess(), 12u);
    EXPECT_EQ (attribute->getDataType(), VornDataType_Text);
    EXPECT_STREQ (attribute->getInfoText(), "");
    EXPECT_STREQ (attribute->getClassName(), "VornAttribute");
    Ref<VornAttributeValue_I> value;
    ASSERT_EQ (attribute->getValue (value.out()), 0);
    EXPECT_STREQ (value->getData(), "SN1");
    EXPECT_STREQ (value->getClassName(), "VornAttributeValue");
    EXPECT_STREQ (it->getClassName(), "VornAttributeSetIterator");
}

TEST (AttributeSet, SubsetsByContainedText)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    set->setAttributeFromText ("athlete.1.din", "D", 65535);
    set->setAttributeFromText ("device.serialNumber", "S", 65535);
    // Has the searched text in its middle, to show that a subset takes names that contain the text
    // and not just those that begin with it.
    set->setAttributeFromText ("x.athlete.1.later", "L", 65535);

    Ref<VornAttributeSet_I> subset;
    ASSERT_EQ (set->getAttributeSubset ("athlete.1.", subset.out()), 0);
    EXPECT_EQ (subset->getAttributeCount(), 2u);
    EXPECT_EQ (namesOf (subset.ptr), (std::vector<std::string> { "athlete.1.din", "x.athlete.1.later" }));
    EXPECT_EQ (textOf (subset.ptr, "athlete.1.din"), "D");
    // isDirty is asked through the concrete class, so the interface pointer is cast down first.
    auto* concrete = dynamic_cast<VornAttributeSet*> (subset.ptr);
    ASSERT_NE (concrete, nullptr);
    // The source attribute is dirty because it was set without a flag, but its copy in the subset
    // starts clean.
    EXPECT_FALSE (concrete->isDirty ("athlete.1.din"));
    // 2 after one retain means that the caller was handed exactly one reference.
    EXPECT_EQ (subset->retain(), 2);
    subset->release();

    Ref<VornAttributeSet_I> none;
    // A text that matches nothing gives an empty set and success, so callers need not treat it as
    // an error.
    ASSERT_EQ (set->getAttributeSubset ("zzz", none.out()), 0);
    EXPECT_EQ (none->getAttributeCount(), 0u);
}

TEST (AttributeSet, SetSubsetCopiesAndRefusesForeignSets)
{
    Ref<VornAttributeSet> target (new VornAttributeSet());
    // Starts clean, as do both source attributes, so the dirty flags seen after the copy can only
    // come from setAttributeSubset.
    target->setAttributeFromText ("a", "old", false, 65535);

    Ref<VornAttributeSet> source (new VornAttributeSet());
    source->setAttributeFromText ("a", "new", false, 65535);
    source->setAttributeFromUInteger ("b", 2, false, 65535);
    // The name neither selects nor renames anything: "a" is replaced, "b" is added, and the count
    // becomes 2.
    EXPECT_EQ (target->setAttributeSubset ("ignored", source.ptr), 0);
    EXPECT_EQ (target->getAttributeCount(), 2u);
    EXPECT_EQ (textOf (target.ptr, "a"), "new");
    EXPECT_TRUE (target->isDirty ("a"));
    EXPECT_TRUE (target->isDirty ("b"));

    Ref<ForeignSet> foreign (new ForeignSet());
    foreign->setAttributeFromText ("c", "x", 65535);
    // The refusal must come before anything is copied, so "c" does not show up in the count below.
    EXPECT_EQ (target->setAttributeSubset ("", foreign.ptr), VornResult_UnknownInterface);
    EXPECT_EQ (target->getAttributeCount(), 2u);

    Ref<VornAttributeSet> empty (new VornAttributeSet());
    // An empty set is accepted and changes nothing, whereas null is refused with the same code as
    // a foreign set.
    EXPECT_EQ (target->setAttributeSubset ("", empty.ptr), 0);
    EXPECT_EQ (target->setAttributeSubset ("", nullptr), VornResult_UnknownInterface);
}

TEST (AttributeSet, IteratorsWorkOnSnapshots)
{
    Ref<VornAttributeSet> set (new VornAttributeSet());
    Ref<VornObjectIterator_I<VornAttribute_I>> empty;
    ASSERT_EQ (set->getAttributeIterator (empty.out()), 0);
    EXPECT_FALSE (empty->hasNext());
    // Non-null at the start, so the null seen below shows that next clears its output when no item
    // is left.
    VornAttribute_I* attribute = reinterpret_cast<VornAttribute_I*> (1);
    EXPECT_EQ (empty->next (&attribute), VornResult_NoMoreItems);
    EXPECT_EQ (attribute, nullptr);

    // Put in as b, a, c, so that the order a, b, c seen later is the set's sorting and not the
    // order of insertion.
    set->setAttributeFromText ("b", "2", 65535);
    set->setAttributeFromText ("a", "1", 65535);
    set->setAttributeFromText ("c", "3", 65535);
    Ref<VornObjectIterator_I<VornAttribute_I>> it;
    ASSERT_EQ (set->getAttributeIterator (it.out()), 0);
    // Both changes come after the iterator was made. It must still give the removed "a" and must
    // not give "d", while a new iterator sees b, c, d.
    set->setAttributeFromBinary ("a", nullptr, 0, 65535);
    set->setAttributeFromText ("d", "4", 65535);
    std::vector<std::string> seen;
    while (it->hasNext())
    {
        ASSERT_EQ (it->next (&attribute), 0);
        seen.emplace_back (attribute->getName());
        attribute->release();
    }
    EXPECT_EQ (seen, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ (namesOf (set.ptr), (std::vector<std::string> { "b", "c", "d" }));

    // The iterator keeps its attributes alive after the set is gone.
    auto* shortLived = new VornAttributeSet();
    shortLived->setAttributeFromText ("z", "zz", 65535);
    VornObjectIterator_I<VornAttribute_I>* it2 = nullptr;
    ASSERT_EQ (shortLived->getAttributeIterator (&it2), 0);
    // The 0 shows that the iterator holds no reference to the set, so what it gives out next must
    // be kept by the iterator itself.
    EXPECT_EQ (shortLived->release(), 0);
    ASSERT_EQ (it2->next (&attribute), 0);
    EXPECT_STREQ (attribute->getName(), "z");
    attribute->release();
    it2->release();
}

TEST (AttributeSet, InterfaceLookUpAndCounts)
{
    auto* set = new VornAttributeSet();
    void* out = nullptr;
    EXPECT_EQ (set->getInterface ("VornObject_I", &out), 0);
    // The cast matters because out is a void pointer: it has to hold the address of exactly the
    // interface asked for, which may differ from that of the whole object.
    EXPECT_EQ (out, static_cast<VornObject_I*> (set));
    // Counted through: 1 from new, 2 after getInterface, 3 after this retain. The two releases
    // below bring it back to 1.
    EXPECT_EQ (set->retain(), 3);  // getInterface raised the count by one
    set->release();
    set->release();
    EXPECT_EQ (set->getInterface ("VornAttributeSet_I", &out), 0);
    EXPECT_EQ (out, static_cast<VornAttributeSet_I*> (set));
    set->release();
    // Names are compared with case. A failed look-up clears the output and adds no reference, so
    // nothing is released after it.
    EXPECT_EQ (set->getInterface ("vornattributeset_i", &out), VornResult_UnknownInterface);
    EXPECT_EQ (out, nullptr);
    EXPECT_EQ (set->getInterface ("VornAttribute_I", &out), VornResult_UnknownInterface);

    set->setAttributeFromText ("a", "b", 65535);
    VornAttributeValue_I* value = nullptr;
    set->getAttributeValue ("a", &value);
    EXPECT_EQ (value->getInterface ("VornAttributeValue_I", &out), 0);
    // Counted through: the set's attribute holds 1, getAttributeValue makes it 2 and getInterface
    // 3, so this release leaves 2.
    EXPECT_EQ (value->release(), 2);  // the set's attribute holds one too
    EXPECT_EQ (value->getInterface ("VornAttribute_I", &out), VornResult_UnknownInterface);
    // The value outlives the set.
    EXPECT_EQ (set->release(), 0);
    // The set's end took one of the two references. The last one is the test's, and only its
    // release below brings the count to 0.
    EXPECT_STREQ (value->getData(), "b");
    EXPECT_EQ (value->release(), 0);

    auto* set2 = new VornAttributeSet();
    VornObjectIterator_I<VornAttribute_I>* it = nullptr;
    ASSERT_EQ (set2->getAttributeIterator (&it), 0);
    EXPECT_EQ (it->getInterface ("VornObjectIterator_I", &out), 0);
    EXPECT_EQ (out, static_cast<void*> (it));
    // The iterator had 1 from its creation and 2 after getInterface, so both references have to be
    // given back.
    EXPECT_EQ (it->release(), 1);
    EXPECT_EQ (it->release(), 0);
    EXPECT_EQ (set2->release(), 0);
}

TEST (AttributeSet, ConcurrentUseFromSeveralThreads)
{
    auto* set = new VornAttributeSet();
    std::atomic<bool> failed { false };
    constexpr int threads = 8;
    constexpr int rounds = 2000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
    {
        // Taken here and not inside the thread, so that the reference exists before the thread
        // starts to use the set.
        set->retain();  // each thread owns one reference
        // The failed flag is captured by reference, which holds because every thread is joined
        // before it goes out of scope. The threads only set this flag; the check is left to the
        // main thread.
        pool.emplace_back ([set, t, &failed] {
            const std::string own = "thread." + std::to_string (t) + ".value";
            for (int i = 0; i < rounds; ++i)
            {
                // Only this thread writes the name, so reading it back must give exactly i,
                // whatever the other threads do.
                set->setAttributeFromUInteger (own.c_str(), (unsigned) i, 65535);
                set->setAttributeFromText ("shared.text", (i % 2) != 0 ? "odd" : "even", 65535);
                // The shift leaves the low 33 bits zero whichever thread wrote last: i = 1 gives
                // 0x200000000. The mask 0x1FFFFFFFF below covers just these bits, so any of them
                // set means a damaged value.
                set->setAttributeFromS64Integer ("shared.long", (int64_t) i << 33, 65535);
                unsigned int u = 0;
                if (set->getAttributeAsUInteger (own.c_str(), &u) != 0 || u != (unsigned) i)
                    failed = true;
                int64_t l = 0;
                if (set->getAttributeAsS64Integer ("shared.long", &l) != 0 || (l & 0x1FFFFFFFFLL) != 0)
                    failed = true;
                VornAttributeValue_I* value = nullptr;
                // Another thread may have just removed the text, so a failed look-up is no error.
                // When there is a value, it must be one of the two whole words.
                if (set->getAttributeValue ("shared.text", &value) == 0)
                {
                    const std::string text (value->getData());
                    if (text != "odd" && text != "even")
                        failed = true;
                    value->release();
                }
                // True for i = 0, 50 and so on up to 1950, which makes 40 rounds in each thread
                // that also walk, copy and remove.
                if ((i % 50) == 0)
                {
                    VornObjectIterator_I<VornAttribute_I>* it = nullptr;
                    if (set->getAttributeIterator (&it) == 0)
                    {
                        VornAttribute_I* a = nullptr;
                        while (it->next (&a) == 0)
                            a->release();
                        it->release();
                    }
                    VornAttributeSet_I* subset = nullptr;
                    if (set->getAttributeSubset ("shared.", &subset) == 0)
                    {
                        // Only "shared.text" and "shared.long" contain the searched text, so 2 is
                        // the upper limit; fewer is possible while the text is removed.
                        if (subset->getAttributeCount() > 2)
                            failed = true;
                        subset->release();
                    }
                    // Removes the text while other threads may be reading it, so their values must
                    // stay valid through their own references.
                    set->setAttributeFromBinary ("shared.text", nullptr, 0, 65535);
                    (void) set->getAttributeCount();
                    set->isDirty (own.c_str());
                    set->clean (own.c_str());
                }
                set->retain();
                set->release();
            }
            set->release();
        });
    }
    // The checks below need every thread to be done: only then is the count of entries settled and
    // the main thread's reference the last.
    for (auto& thread : pool)
        thread.join();
    EXPECT_FALSE (failed.load());
    // At least the eight "thread.N.value" entries remain, as no thread removes them; the shared
    // ones come on top.
    EXPECT_GE (set->getAttributeCount(), (unsigned) threads);
    // 0 shows that each retain in the threads was matched by a release: one more would leave the
    // set alive.
    EXPECT_EQ (set->release(), 0);
}
