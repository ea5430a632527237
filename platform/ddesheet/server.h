// The spreadsheet's DDE service. A hidden top-level window titled by the application name
// answers WM_DDE_INITIATE for that application (or any) and for a topic it serves: the DOS
// name of an open CSV file (or its file name alone), or "System"; a topic of 0 is answered once
// per topic. Each conversation gets a hidden window of its own, which
// - answers WM_DDE_REQUEST of a range item ("R1C1", "R2C1:R9C4") in "BIFF" or CF_TEXT, and on
//   "System" the items "Topics", "SysItems" and "Formats" in CF_TEXT;
// - keeps the advise loops of WM_DDE_ADVISE and ends them on WM_DDE_UNADVISE; when a file
//   changes (Refresh), each advised item whose data changed is sent as hot-link data;
// - runs the commands of WM_DDE_EXECUTE: [OPEN("file")] opens another CSV file as a topic,
//   [COPY("R1C1:R2C2")] puts a link to those cells of the conversation's sheet on the clipboard;
// - refuses pokes, items it cannot serve and ranges of more than kMaxCells cells, with a
//   negative WM_DDE_ACK that hands the client's atom (and block) back;
// - answers WM_DDE_TERMINATE with its own and goes.
// Blocks and atoms follow the protocol's ownership: no block handed over is kept longer than
// the protocol lets it be.
#pragma once

#include "cells.h"

#include <windows.h>

#include <memory>
#include <string>

namespace ddesheet {

inline constexpr int kMaxCells = 16384;

class Server {
  public:
    // `otherTask`: the windows are served as another program's (for a server inside the
    // client's own process, as tests run it).
    explicit Server(std::string application, bool otherTask = false);
    ~Server();  // terminates every conversation and destroys the windows
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    HWND window() const;
    // Opens a CSV file by its DOS or host name as a topic; the topic's name, "" when the file
    // cannot be read.
    std::string open(const std::string& name);
    // Reads again every file that changed on disk and sends the advised items whose data
    // changed. TRUE when any data was sent.
    bool refresh();
    // Puts "LINK" (application, topic and item, each zero-terminated, then a zero), "BIFF" and
    // CF_TEXT of the range (every used cell for an empty item) on the clipboard. FALSE for an unknown topic or a bad range, or
    // when the clipboard cannot be opened.
    bool copyLink(const std::string& topic, const std::string& item);
    // Conversations open, advise loops held, blocks held for the protocol.
    int conversations() const;
    int advises() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace ddesheet
