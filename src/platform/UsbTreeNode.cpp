/*
 * Links nodes into branches and searches a branch by id text. setUsbIds makes the text that
 * findByVidPid compares, so a device needs its ids before a search reaches it.
 */
#include "UsbTreeNode.h"

#include "UsbTreeError.h"

#include <algorithm>
#include <cstdio>

namespace Linkora::Platform
{
namespace
{
// Id texts are ASCII; the comparison must not depend on the user's locale.
bool equalsIgnoringAsciiCase (const std::string& a, const std::string& b)
{
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [&] (char x, char y) { return lower (x) == lower (y); });
}
} // namespace

UsbTreeNode::UsbTreeNode (Kind kind, int port, int depth, int number, std::string name, std::string devicePath)
    : m_kind (kind), m_port (port), m_depth (depth), m_number (number), m_name (std::move (name)),
      m_devicePath (std::move (devicePath))
{
}

UsbTreeNode::~UsbTreeNode() = default;

UsbTreeNode& UsbTreeNode::addChild (std::unique_ptr<UsbTreeNode> child)
{
    child->m_parent = this;
    // Only the child itself is updated, not nodes already below it, so a branch has to be built
    // from the top down.
    child->m_rootController = m_rootController;
    const int port = child->m_port;
    // upper_bound finds the first larger port: a new child on port 3 goes behind the entries 1, 3
    // and before 4.
    const auto after = std::upper_bound (m_children.begin(), m_children.end(), port,
                                         [] (int p, const Children::value_type& entry) { return p < entry.first; });
    return *m_children.emplace (after, port, std::move (child))->second;
}

void UsbTreeNode::setUsbIds (std::uint16_t vendorId, std::uint16_t productId)
{
    m_vendorId = vendorId;
    m_productId = productId;
    char text[32];
    // Ids 0x12ab and 0x3 give "VID_12AB&PID_0003"; 16-bit ids make it 17 characters each time,
    // well within the buffer.
    std::snprintf (text, sizeof (text), "VID_%04X&PID_%04X", (unsigned) vendorId, (unsigned) productId);
    m_idText = text;
}

const UsbTreeNode* UsbTreeNode::findByVidPid (const std::string& idText) const
{
    // This ends the whole search, even if a later node would match.
    if (m_kind == device && m_idText.empty())
        throw UsbTreeError ("DeviceNode %s has no VID_PID", usbNodeLocationName (*this).c_str());
    // A hub without id text is passed over and its children are still searched; without the
    // emptiness check an empty `idText` would match it.
    if (m_kind != hostController && ! m_idText.empty() && equalsIgnoringAsciiCase (m_idText, idText))
        return this;
    for (const auto& entry : m_children)
        if (const UsbTreeNode* found = entry.second->findByVidPid (idText))
            return found;
    return nullptr;
}

std::string usbNodeLocationName (const UsbTreeNode& node)
{
    char name[16];
    std::snprintf (name, sizeof (name), "L%dN%d", node.getDepth(), node.getNumber());
    return name;
}
} // namespace Linkora::Platform
