// A stand-in for the archive tool in the installer's tests: appends its arguments as one line
// to $FAKE_UNZIP_LOG and ends with 3 when an argument names $FAKE_UNZIP_FAIL, else 0.
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
    const char* log = std::getenv("FAKE_UNZIP_LOG");
    const char* fail = std::getenv("FAKE_UNZIP_FAIL");
    int code = 0;
    std::ofstream out(log ? log : "/dev/null", std::ios::app);
    for (int i = 1; i < argc; ++i) {
        out << (i > 1 ? " " : "") << argv[i];
        if (fail && *fail && std::strstr(argv[i], fail))
            code = 3;
    }
    out << "\n";
    return code;
}
