// The entry of a fuzz target outside the fuzz tree: feeds it every file named on the command
// line, or every file inside a folder named there (in name order), once each. A fault the
// sanitizers see ends the process; otherwise it prints how many inputs ran and answers 0.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);

namespace
{
std::vector<std::filesystem::path> collectInputs (int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path (argv[i]);
        if (std::filesystem::is_directory (path))
        {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator (path))
                if (entry.is_regular_file())
                    files.push_back (entry.path());
            std::sort (files.begin(), files.end());
            inputs.insert (inputs.end(), files.begin(), files.end());
        }
        else
            inputs.push_back (path);
    }
    return inputs;
}
} // namespace

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);
    const auto inputs = collectInputs (argc, argv);
    for (const auto& path : inputs)
    {
        std::ifstream in (path, std::ios::binary);
        if (! in)
        {
            std::fprintf (stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        // An input of its own size on the heap, so that a read past its end is seen.
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        std::vector<uint8_t> input (bytes.begin(), bytes.end());
        std::printf ("%s (%zu bytes)\n", path.c_str(), input.size());
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (input.data(), input.size());
    }
    std::printf ("%zu inputs ran\n", inputs.size());
    return 0;
}
