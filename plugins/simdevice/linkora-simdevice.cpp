// linkora-simdevice: attaches, detaches and lists simulated devices by copying scenario
// files into (or removing them from) the simulator folder that the simulated plug-ins
// watch: "$XDG_DATA_HOME/Vorn/VornNet Linkora/simulator/". Without an XDG_DATA_HOME, the
// folder of the demo (tools/run-demo.sh) that runs from this tool's build tree, when one
// runs, else "$HOME/.local/share".
//
//   linkora-simdevice scenarios                 list the shipped scenarios
//   linkora-simdevice attach <scenario> [name]  plug a device in (a shipped name or a path)
//   linkora-simdevice detach <name>|--all       unplug
//   linkora-simdevice list                      the devices plugged in now
//   linkora-simdevice folder                    print the simulator folder

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
/** The bin folder of the tree this tool was called from. The path it was called by, not
    the resolved one: a build tree whose bin folder links to another's is still its own. */
fs::path ownBinFolder (const char* calledAs)
{
    const std::string called = calledAs != nullptr ? calledAs : "";
    std::error_code ec;
    if (called.find ('/') != std::string::npos)
    {
        const fs::path absolute = fs::absolute (called, ec);
        if (! ec)
            return absolute.lexically_normal().parent_path();
    }
    const fs::path self = fs::read_symlink ("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

/** The data home of the demo that runs from this build tree ("<build>/demo-home", whose
    lock the demo holds while it runs); empty when none runs. The demo gives the program a
    data home of its own, which a second terminal does not know of. */
fs::path runningDemoDataHome (const fs::path& binFolder)
{
    if (binFolder.empty())
        return {};
    const fs::path demo = binFolder.parent_path() / "demo-home";
    const int fd = ::open ((demo / "demo.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const bool held = ::flock (fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close (fd);
    return held ? demo / "data" : fs::path();
}

fs::path simulatorFolder (const char* calledAs)
{
    fs::path base;
    if (const char* xdg = std::getenv ("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
        base = xdg;
    else if (const fs::path demo = runningDemoDataHome (ownBinFolder (calledAs)); ! demo.empty())
    {
        base = demo;
        std::cerr << "linkora-simdevice: the demo runs: using its folder " << demo.string() << "\n";
    }
    else if (const char* home = std::getenv ("HOME"))
        base = fs::path (home) / ".local" / "share";
    else
        base = "/tmp";
    return base / "Vorn" / "VornNet Linkora" / "simulator";
}

fs::path scenarioFolder()
{
    if (const char* dir = std::getenv ("LINKORA_SCENARIO_DIR"))
        return dir;
    // Installed beside the program: <bin>/scenarios; else the source tree.
    std::error_code ec;
    const fs::path self = fs::read_symlink ("/proc/self/exe", ec);
    if (! ec && fs::is_directory (self.parent_path() / "scenarios"))
        return self.parent_path() / "scenarios";
    return LINKORA_SCENARIO_DIR;
}

bool describe (const fs::path& file, std::string& product, std::string& serial, std::string& description)
{
    std::ifstream in (file);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (! in || ! Json::parseFromStream (builder, in, &root, &errors) || ! root.isObject())
        return false;
    product = root.get ("product", "?").asString();
    serial = root.get ("serialNumber", "?").asString();
    description = root.get ("description", "").asString();
    return true;
}

std::vector<fs::path> jsonFiles (const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it (folder, ec), end; ! ec && it != end; it.increment (ec))
        if (it->path().extension() == ".json")
            files.push_back (it->path());
    std::sort (files.begin(), files.end());
    return files;
}

int usage()
{
    std::cerr << "usage: linkora-simdevice scenarios | list | folder | attach <scenario> [name] | detach <name>|--all\n";
    return 2;
}

int listFolder (const fs::path& folder)
{
    for (const auto& file : jsonFiles (folder))
    {
        std::string product, serial, description;
        if (describe (file, product, serial, description))
            std::cout << file.stem().string() << "\t" << product << "\t" << serial
                      << (description.empty() ? "" : "\t" + description) << "\n";
        else
            std::cout << file.stem().string() << "\t(unreadable scenario)\n";
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "scenarios")
        return listFolder (scenarioFolder());
    const fs::path folder = simulatorFolder (argv[0]);

    if (command == "folder")
    {
        std::cout << folder.string() << "/\n";
        return 0;
    }
    if (command == "list")
        return listFolder (folder);

    if (command == "attach" && (argc == 3 || argc == 4))
    {
        fs::path source = argv[2];
        if (! fs::exists (source))
            source = scenarioFolder() / (std::string (argv[2]) + (source.extension() == ".json" ? "" : ".json"));
        std::string product, serial, description;
        if (! fs::exists (source) || ! describe (source, product, serial, description))
        {
            std::cerr << "linkora-simdevice: no readable scenario '" << argv[2] << "'\n";
            return 1;
        }
        const std::string name = argc == 4 ? argv[3] : source.stem().string();
        std::error_code ec;
        fs::create_directories (folder, ec);
        const fs::path target = folder / (name + ".json");
        if (fs::exists (target))
        {
            std::cerr << "linkora-simdevice: '" << name << "' is already attached\n";
            return 1;
        }
        // Copy to a temporary name in the same folder (one the plug-ins do not read: it does
        // not end in .json), then rename: the scenario appears whole, in one step.
        const fs::path temp = folder / ("." + name + "." + std::to_string (::getpid()) + ".tmp");
        fs::copy_file (source, temp, fs::copy_options::overwrite_existing, ec);
        if (! ec)
            fs::rename (temp, target, ec);
        if (ec)
        {
            std::error_code ignored;
            fs::remove (temp, ignored);
            std::cerr << "linkora-simdevice: cannot attach: " << ec.message() << "\n";
            return 1;
        }
        std::cout << "attached " << name << " (" << product << " " << serial << ")\n";
        return 0;
    }

    if (command == "detach" && argc == 3)
    {
        std::vector<fs::path> targets;
        if (std::string (argv[2]) == "--all")
            targets = jsonFiles (folder);
        else
            targets.push_back (folder / (fs::path (argv[2]).stem().string() + ".json"));
        int failures = 0;
        for (const auto& target : targets)
        {
            std::error_code ec;
            if (fs::remove (target, ec))
                std::cout << "detached " << target.stem().string() << "\n";
            else
            {
                std::cerr << "linkora-simdevice: '" << target.stem().string() << "' is not attached\n";
                ++failures;
            }
        }
        return failures == 0 ? 0 : 1;
    }
    return usage();
}
