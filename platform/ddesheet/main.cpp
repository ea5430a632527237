// ddesheet: a spreadsheet of our layer that serves the cells of CSV files to DDE links.
//   ddesheet [FILE.CSV [RANGE]]
// It joins the user's desktop, opens the file as its topic, puts a link to RANGE (else every
// used cell) on the clipboard, prints "ready TOPIC" and serves (without a file, as a program
// started by a client does: only "System", whose [OPEN("file")] opens the files asked for), sending advised cells again
// whenever the file changes, until it is ended (SIGTERM or SIGINT), when it terminates its
// conversations first.
#include "server.h"

#include <win16/desktop.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t ending = 0;

void End(int) { ending = 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3) {
        std::fprintf(stderr, "usage: ddesheet [FILE.CSV [R1C1:R2C2]]\n");
        return 2;
    }
    setenv("KORVA_DISPLAY", "headless", 1);  // a service: nothing of it to see
    std::signal(SIGTERM, End);
    std::signal(SIGINT, End);
    if (!win16::JoinDesktop("ddesheet")) {
        std::fprintf(stderr, "ddesheet: the desktop service cannot be reached\n");
        return 1;
    }
    int status = 0;
    {
        ddesheet::Server server("DDESHEET");
        std::string topic = argc > 1 ? server.open(argv[1]) : "System";
        if (topic.empty()) {
            std::fprintf(stderr, "ddesheet: cannot read %s\n", argv[1]);
            status = 1;
        } else {
            std::string range = argc == 3 ? argv[2] : "";
            if (argc > 1 && !server.copyLink(topic, range))
                std::fprintf(stderr, "ddesheet: no link put on the clipboard for %s\n",
                             range.c_str());
            std::printf("ready %s\n", topic.c_str());
            std::fflush(stdout);
            MSG m;
            while (!ending) {
                while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
                    if (m.message == WM_QUIT)
                        ending = 1;
                    DispatchMessage(&m);
                }
                server.refresh();
                win16::WaitForOtherPrograms(200);
            }
        }
    }
    win16::LeaveDesktop();
    return status;
}
