// The go-back stack of drawings left by following links, the Go Back Level dialog
// ("NESTGOBACKLEVEL") and the link dialog ("TNESTING") that defines or modifies a link record.
#pragma once

#include <kstore/drawing.h>
#include <kstore/links.h>
#include <windows.h>

#include <string>
#include <vector>

// One drawing left: its file name and the view it was shown in.
class KcnNestNode {
  public:
    explicit KcnNestNode(std::string fileName) : fileName_(std::move(fileName)) {}
    const std::string& GetFileName() const { return fileName_; }
    void GetZoomInfo(STR_ZOOM& view) const { view = view_; }
    void PutZoomInfo(const STR_ZOOM& view) { view_ = view; }

  private:
    std::string fileName_;
    STR_ZOOM view_{};
};

// The stack, oldest first.
const std::vector<KcnNestNode>& NestList();
void PushNestNode(KcnNestNode node);
bool NestListIsEmpty();
// The newest entry's name and view, taken off the stack; false when it is empty.
bool PopNestNode(std::string& name, STR_ZOOM& view);
// Level n (from 1, the oldest): its view copied out, it and every later entry removed. False
// (nothing changed) when the stack has fewer entries.
bool TrimNestList(int level, STR_ZOOM& view);
// Closes the drawing (Cancel keeps it) and opens `name` in the view; an empty name does nothing.
void GoBackToFile(const std::string& name, const STR_ZOOM& view);
// After File > New and File > Open: every entry goes.
void EmptyNestList();

// The link dialog on `record` (modifying it) or on a new link (null); its result reaches the
// drawing through StoreLinkRecord. The Go Back Level dialog.
void RunNestDialog(const LinkRecord* record);
void RunGoBackDialog();

BOOL KRV_NEST_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_GOBACK_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
