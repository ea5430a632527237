// The testing API's DDE peer: a server that stands for another program, scripted by a test.
//
// The peer is a hidden top-level window served as another task (ServeAsOtherTask in <dde.h>):
// it answers WM_DDE_INITIATE while the initiate is sent and everything else when the program
// yields. It keeps the protocol's ownership rules, so that a client that keeps them too ends a
// conversation with every atom deleted and every block freed:
// - it answers an initiate naming its application and topic (or 0 for either) with a
//   WM_DDE_ACK carrying atoms of its own, and takes the initiator as its client;
// - it answers WM_DDE_ADVISE, UNADVISE, REQUEST, POKE and EXECUTE by the reply set for that
//   message, reusing the item atom in its answer; it keeps an accepted advise's options block
//   and frees it when the advise ends, the conversation ends or the peer goes;
// - hot-link data (SendData) goes to the client in new blocks with fRelease set and new atoms;
//   an acknowledgement from the client deletes its atom, and a negative one frees the data;
// - it answers the client's WM_DDE_TERMINATE with its own, and a terminate of its own
//   (Terminate) ends the conversation when the client answers.
#pragma once

#include <dde.h>
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win16::testing {

enum class DdeReply {
    Accept,  // positive acknowledgement, or the data asked for
    Refuse,  // negative acknowledgement (an initiate is not answered)
    Busy,    // negative acknowledgement with fBusy (an initiate is not answered)
    Silent,  // no answer; the message is taken as received (its item atom deleted, an advise's
             // options and a poke's data with fRelease freed; an execute's commands stay the
             // sender's)
    Twice,   // the answer is sent twice, each with its own atoms and data
};

// One message the peer received, as it understood it.
struct DdeReceived {
    UINT message = 0;
    HWND from;
    std::string item;         // the item (application for an initiate), "" when none
    std::string topic;        // an initiate's topic
    UINT format = 0;          // of an advise, request, poke or data
    WORD flags = 0;           // an advise's, poke's or acknowledgement's flags or status word
    std::string command;      // an execute's command text
    std::vector<BYTE> value;  // a poke's data
};

class DdePeer {
  public:
    DdePeer(std::string application, std::string topic);
    ~DdePeer();
    DdePeer(const DdePeer&) = delete;
    DdePeer& operator=(const DdePeer&) = delete;

    HWND window() const { return window_; }
    // The client of the conversation, null when there is none.
    HWND client() const { return client_; }

    // How the peer answers each kind of message; Accept until set.
    void setReply(UINT message, DdeReply reply);
    // The value a WM_DDE_REQUEST for the item gets (items compare without regard to case);
    // a request for an item without a value is refused.
    void setItem(const std::string& item, UINT format, std::vector<BYTE> value);
    // Data for requests and hot links ask the client for an acknowledgement.
    void setAckRequested(bool on) { ackRequested_ = on; }

    // Posts WM_DDE_DATA with the value to the client for an advised item (a null data handle
    // when the advise asked for fDeferUpd). FALSE when the item is not advised.
    BOOL sendData(const std::string& item, std::vector<BYTE> value);
    // Posts WM_DDE_TERMINATE to the client. FALSE without a client.
    BOOL terminate();

    const std::vector<DdeReceived>& received() const { return received_; }
    // The items the client has advised, in the order of their advises.
    std::vector<std::string> advised() const;

  private:
    struct Advise {
        std::string item;
        DDEADVISE options;
        HGLOBAL block;
    };
    struct Item {
        std::string name;
        UINT format = 0;
        std::vector<BYTE> value;
    };

    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void onInitiate(HWND from, ATOM application, ATOM topic);
    void onTransaction(UINT message, HWND from, LPARAM lParam);
    void onAck(HWND from, LPARAM lParam);
    void onTerminate(HWND from);
    void endConversation();
    DdeReply replyFor(UINT message) const;
    void post(UINT message, DWORD low, DWORD high);
    void ack(WORD status, DWORD high);
    const Item* findItem(const std::string& name) const;

    std::string application_;
    std::string topic_;
    HWND window_;
    HWND client_;
    bool terminating_ = false;
    bool ackRequested_ = false;
    std::vector<std::pair<UINT, DdeReply>> replies_;
    std::vector<Item> items_;
    std::vector<Advise> advises_;
    std::vector<std::pair<std::string, HGLOBAL>> dataOut_;  // sent with fAckReq, by item
    std::vector<DdeReceived> received_;
};

}  // namespace win16::testing
