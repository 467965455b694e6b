// The attribute set, the one structure through which a device plug-in hands the program
// names and values (vorn/VornAttributeSet.h), and the program's reading of a value as text
// (Device::textOfValue). The input is a little program of operations on two sets: writes of
// every type with names and bytes from the input, reads of every width (a value narrower
// than the read must be refused, never read past), subsets, iteration and dirty flags.

#include "FuzzSupport.h"
#include "devices/Device.h"
#include "vorn/VornAttributeSet.h"

#include <cstdint>
#include <cstring>
#include <string>

using Linkora::Fuzz::InputReader;
using VornPluginCommon::VornAttributeSet;

namespace
{
/** A name from the input: up to a zero byte, at most 40 bytes (names are short). */
std::string takeName (InputReader& input)
{
    std::string name = input.takeUntil ('\0');
    if (name.size() > 40)
        name.resize (40);
    return name;
}

template <typename T>
T takeValue (InputReader& input)
{
    unsigned char bytes[sizeof (T)];
    for (auto& b : bytes)
        b = input.takeByte();
    T value;
    std::memcpy (&value, bytes, sizeof (T));
    return value;
}

void readValue (VornAttributeSet_I& set, const char* name)
{
    VornAttributeValue_I* value = nullptr;
    if (set.getAttributeValue (name, &value) == VornResult_Success && value != nullptr)
    {
        (void) Linkora::Device::textOfValue (value).getNumBytesAsUTF8();
        value->release();
    }
}

void readEveryWidth (VornAttributeSet_I& set, const char* name)
{
    bool b = false;
    int i = 0;
    int64_t l = 0;
    unsigned int u = 0;
    double d = 0.0;
    (void) set.getAttributeType (name);
    (void) set.getAttributeAsBoolean (name, &b);
    (void) set.getAttributeAsSInteger (name, &i);
    (void) set.getAttributeAsS64Integer (name, &l);
    (void) set.getAttributeAsUInteger (name, &u);
    (void) set.getAttributeAsReal (name, &d);
    readValue (set, name);
}

void walk (VornAttributeSet_I& set)
{
    VornObjectIterator_I<VornAttribute_I>* iterator = nullptr;
    if (set.getAttributeIterator (&iterator) != VornResult_Success)
        return;
    VornAttribute_I* attribute = nullptr;
    while (iterator->next (&attribute) == VornResult_Success)
    {
        (void) attribute->getDataType();
        readEveryWidth (set, attribute->getName());
        attribute->release();
    }
    iterator->release();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    InputReader input (data, size);
    VornAttributeSet* both[2] = { new VornAttributeSet(), new VornAttributeSet (VornAccess_All) };

    for (int steps = 0; steps < 256 && ! input.isEmpty(); ++steps)
    {
        const uint8_t op = input.takeByte();
        auto& set = *both[op & 1];
        VornAttributeSet_I& face = set;
        const std::string name = takeName (input);
        const char* n = name.c_str();
        switch ((op >> 1) % 12)
        {
            case 0: { const std::string text = input.takeUntil ('\0'); face.setAttributeFromText (n, text.c_str(), VornAccess_All); break; }
            case 1:
            {
                const size_t length = input.takeByte();
                std::string bytes;
                for (size_t k = 0; k < length && ! input.isEmpty(); ++k)
                    bytes.push_back ((char) input.takeByte());
                // Exactly these bytes on the heap, no terminator after them.
                auto* exact = new char[bytes.size() + 1];
                std::memcpy (exact, bytes.data(), bytes.size());
                face.setAttributeFromBinary (n, bytes.empty() ? nullptr : exact, (unsigned int) bytes.size(), VornAccess_All);
                delete[] exact;
                break;
            }
            case 2: face.setAttributeFromBoolean (n, (input.takeByte() & 1) != 0, VornAccess_All); break;
            case 3: face.setAttributeFromSInteger (n, takeValue<int> (input), VornAccess_All); break;
            case 4: face.setAttributeFromS64Integer (n, takeValue<int64_t> (input), VornAccess_All); break;
            case 5: face.setAttributeFromUInteger (n, takeValue<unsigned int> (input), VornAccess_All); break;
            case 6: face.setAttributeFromReal (n, takeValue<double> (input), VornAccess_All); break;
            case 7: readEveryWidth (face, n); break;
            case 8:
            {
                VornAttributeSet_I* subset = nullptr;
                if (face.getAttributeSubset (n, &subset) == VornResult_Success && subset != nullptr)
                {
                    walk (*subset);
                    (void) both[(op & 1) ^ 1]->setAttributeSubset (n, subset);
                    subset->release();
                }
                break;
            }
            case 9: walk (face); break;
            case 10:
            {
                set.dirty (n);
                VornPluginCommon::AttributeMetadata metadata = set.getAttributeMetadata (n);
                metadata.dirty = ! metadata.dirty;
                (void) set.setAttributeMetadata (n, metadata);
                set.clean (n);
                (void) set.isDirty (n);
                break;
            }
            case 11: set.setAttributeFromBinary (n, nullptr, 0, false, VornAccess_All); break;
        }
    }
    for (auto* set : both)
        static_cast<VornAttributeSet_I*> (set)->release();
    return 0;
}
