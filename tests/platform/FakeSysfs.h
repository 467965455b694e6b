#pragma once

// A small sysfs tree in a test folder, laid out as the kernel lays it out for USB:
//
//   bus/usb/devices/usb1 -> ../../../devices/pci0000:00/0000:00:14.0/usb1   (root hub)
//   devices/pci0000:00/0000:00:14.0/{vendor,device,subsystem_vendor,...}     (controller)
//   devices/pci0000:00/0000:00:14.0/{driver,subsystem} -> bus/pci/...
//   devices/.../usb1/1-2/1-2.3/{idVendor,idProduct,bDeviceClass,maxchild}   (hub, device)
//
// A test describes its case in a few calls; names say where a node hangs ("1-2.3" is on
// port 3 of hub "1-2", which is on port 2 of root hub "usb1"). The tree lives in a
// temporary folder of its own, with a short path so that failure messages naming a file in
// it are not cut, and goes with the object.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace Linkora::Test
{
class FakeSysfs
{
public:
    struct Pci
    {
        unsigned vendor, device, subsystemVendor, subsystemDevice, revision;
    };

    FakeSysfs()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "linkora-sysfs-XXXXXX").string();
        if (::mkdtemp (folder.data()) == nullptr)
            throw std::runtime_error ("cannot make a folder for the fake sysfs");
        m_root = folder;
        std::filesystem::create_directories (m_root / "bus/usb/devices");
    }

    ~FakeSysfs()
    {
        std::error_code ignored;
        std::filesystem::remove_all (m_root, ignored);
    }

    FakeSysfs (const FakeSysfs&) = delete;
    FakeSysfs& operator= (const FakeSysfs&) = delete;

    const std::filesystem::path& root() const { return m_root; }

    /** A host controller on PCI in `slot` ("0000:00:14.0"), bound to `driver`. */
    FakeSysfs& pciController (const std::string& slot, const Pci& ids, const std::string& driver = "xhci_hcd")
    {
        const auto folder = m_root / "devices/pci0000:00" / slot;
        makeController (slot, folder, "pci", driver);
        write (folder / "vendor", hex ("0x%04x", ids.vendor));
        write (folder / "device", hex ("0x%04x", ids.device));
        write (folder / "subsystem_vendor", hex ("0x%04x", ids.subsystemVendor));
        write (folder / "subsystem_device", hex ("0x%04x", ids.subsystemDevice));
        write (folder / "revision", hex ("0x%02x", ids.revision));
        return *this;
    }

    /** A host controller that is a platform device ("dummy_hcd.0"): no PCI numbers. */
    FakeSysfs& platformController (const std::string& name, const std::string& driver)
    {
        makeController (name, m_root / "devices/platform" / name, "platform", driver);
        return *this;
    }

    /** Root hub "usb<bus>" of the named controller, with `ports` ports. */
    FakeSysfs& rootHub (int bus, const std::string& controller, int ports)
    {
        const std::string name = "usb" + std::to_string (bus);
        addUsb (name, m_folders.at (controller) / name, 0x1d6b, 0x0002, 0x09, ports);
        return *this;
    }

    /** External hub `name` ("1-2", "1-2.3") with `ports` ports. */
    FakeSysfs& hub (const std::string& name, unsigned vendorId, unsigned productId, int ports)
    {
        addUsb (name, m_folders.at (parentOf (name)) / name, vendorId, productId, 0x09, ports);
        return *this;
    }

    /** Device `name` ("1-2", "1-2.3"): no hub. */
    FakeSysfs& device (const std::string& name, unsigned vendorId, unsigned productId)
    {
        addUsb (name, m_folders.at (parentOf (name)) / name, vendorId, productId, 0x00, 0);
        return *this;
    }

    /** The device folder of a controller, hub or device made above. */
    std::filesystem::path folderOf (const std::string& name) const { return m_folders.at (name); }

    /** Writes (or replaces) one attribute file of a node. */
    static void write (const std::filesystem::path& file, const std::string& text)
    {
        std::ofstream out (file, std::ios::trunc);
        out << text << "\n";
        if (! out)
            throw std::runtime_error ("cannot write " + file.string());
    }

private:
    static std::string hex (const char* format, unsigned value)
    {
        char text[16];
        std::snprintf (text, sizeof (text), format, value);
        return text;
    }

    // "1-2.3" hangs on "1-2", "1-2" on "usb1".
    static std::string parentOf (const std::string& name)
    {
        const auto dot = name.find_last_of ('.');
        if (dot != std::string::npos)
            return name.substr (0, dot);
        return "usb" + name.substr (0, name.find ('-'));
    }

    void link (const std::filesystem::path& at, const std::filesystem::path& target)
    {
        std::filesystem::create_directories (target);
        std::filesystem::create_directory_symlink (std::filesystem::relative (target, at.parent_path()), at);
    }

    void makeController (const std::string& name, const std::filesystem::path& folder, const std::string& bus,
                         const std::string& driver)
    {
        std::filesystem::create_directories (folder);
        link (folder / "subsystem", m_root / "bus" / bus);
        link (folder / "driver", m_root / "bus" / bus / "drivers" / driver);
        m_folders[name] = folder;
    }

    void addUsb (const std::string& name, const std::filesystem::path& folder, unsigned vendorId, unsigned productId,
                 unsigned deviceClass, int ports)
    {
        std::filesystem::create_directories (folder);
        // The interface folder lies beside the children ("1-0:1.0" for root hub "usb1").
        const bool isRootHub = name.compare (0, 3, "usb") == 0;
        std::filesystem::create_directories (folder / ((isRootHub ? name.substr (3) + "-0" : name) + ":1.0"));
        write (folder / "idVendor", hex ("%04x", vendorId));
        write (folder / "idProduct", hex ("%04x", productId));
        write (folder / "bDeviceClass", hex ("%02x", deviceClass));
        write (folder / "maxchild", std::to_string (ports));
        link (m_root / "bus/usb/devices" / name, folder);
        m_folders[name] = folder;
    }

    std::filesystem::path m_root;
    std::map<std::string, std::filesystem::path> m_folders;
};
} // namespace Linkora::Test
