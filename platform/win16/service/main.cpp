// korva-desktop: the desktop service that programs of our layer start on demand. It leaves
// the process that started it at once, tells that program (through descriptor 3, when that is
// a pipe) when it listens, and ends KORVA_DESKTOP_LINGER_MS (3000) after its last program.
#include "service/service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void TellReady() {
    struct stat st {};
    if (fstat(3, &st) == 0 && S_ISFIFO(st.st_mode)) {
        char c = '1';
        (void)!write(3, &c, 1);
        close(3);
    }
}

}  // namespace

int main() {
    pid_t child = fork();
    if (child < 0)
        return 1;
    if (child > 0)
        _exit(0);
    setsid();
    (void)!chdir("/");
    // The program that started us may have its output on a pipe: we hold none of it open.
    if (int null = open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    int linger = 3000;
    if (const char* v = std::getenv("KORVA_DESKTOP_LINGER_MS"); v && std::atoi(v) > 0)
        linger = std::atoi(v);
    bool alreadyServed = false;
    int listener = win16::desktop::ListenOnDesktop(alreadyServed);
    if (listener < 0) {
        if (alreadyServed)
            TellReady();
        return alreadyServed ? 0 : 1;
    }
    TellReady();
    return win16::desktop::ServeDesktop(listener, linger);
}
