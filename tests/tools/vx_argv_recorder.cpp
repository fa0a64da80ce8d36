// A stand-in for an external program: writes its own argv, every entry followed by a NUL byte,
// to the file named by the environment variable VX_ARGV_RECORD. The record appears whole (it is
// written beside the target and renamed), so a test may read it as soon as it exists.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("VX_ARGV_RECORD");
    if (!out || !*out) return 2;
    const std::string part = std::string(out) + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return 1;
    for (int i = 0; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
    if (std::fclose(f) != 0) return 1;
    return std::rename(part.c_str(), out) == 0 ? 0 : 1;
}
