#pragma once

// The issue reporter: an exception that no method caught becomes an e-mail draft to the
// maker's technical support. The dialog asks for the user's description; "E-mail Report"
// composes a mailto URL (recipient, subject and body each percent-encoded as UTF-8) and hands
// it to the desktop's mail client. The program sends nothing itself.

#include <cstdint>
#include <string>

#include "controls/LinkText.h"
#include "controls/SelectAllField.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/StaticText.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Ref.h"

class WNDReportIssue : public fw::Window {
public:
    WNDReportIssue();
    ~WNDReportIssue() override;

    // The one way the application reports an exception nobody caught: a new dialog for it,
    // one report at a time (an exception raised while a report is up is logged and dropped),
    // and nothing that goes wrong on the way escapes. Always answers True: the program runs on.
    static bool ReportUnhandled(fw::RuntimeException& error);

    // The controls, in creation order.
    fw::Ref<fw::Canvas> iconCanvas();    // the application's icon
    fw::Ref<fw::StaticText> slabel();    // what happened and what a report sends
    fw::Ref<fw::StaticText> tlabel();    // asks what the user was doing
    fw::Ref<SelectAllField> bodyFld();   // the user's description
    fw::Ref<fw::PushButton> cancel();
    fw::Ref<fw::PushButton> ok();      // E-mail Report
    fw::Ref<LinkText> StaticText1();   // link to the trouble-shooting tips
    fw::Ref<LinkText> StaticText2();   // link to the privacy policy

    void iconCanvas_Paint(fw::Ref<fw::Graphics> g);
    void cancel_Action();
    void ok_Action();
    void StaticText1_Open();
    void StaticText2_Open();

    // Shows the dialog and waits; with "E-mail Report" composes and opens the report URL.
    // Closes the window however the dialog ended.
    void askToSend(fw::RuntimeException& exc, const std::string& location);
    void askToSend(fw::RuntimeException& exc);

    // Each character of the UTF-8 text as itself when it is an ASCII letter or digit, else as
    // "%" escapes of its bytes ("a b" gives "a%20b", "é" gives "%C3%A9").
    static std::string encodeURL(const std::string& text);
    // The processor name of a Gestalt "cput" code; "unknown" outside the table.
    static std::string typeOfCPU(int32_t code);

    // The parts of a report, for askToSend and for tests.
    static std::string Recipient();
    static std::string Subject();
    // The body: the exception's class, trail and stack, the location, the system lines the
    // Gestalt service answers, and the description.
    static std::string ReportBody(const fw::RuntimeException& exc, const std::string& location,
                                  const std::string& description);
    // The "OS:" line's version text for a Gestalt "sysv" answer: its hexadecimal digits read
    // as major.minor.bug (0x1064 gives "10.6.4"); the platform's own answer names the real system.
    static std::string SystemVersionText(int32_t sysv);
    // The mailto URL of a report, never longer than kMaxURLBytes: a body that does not fit is
    // cut at a line boundary (inside its last line only when that line alone would take more
    // than half of the room) and ends with kCutNotice on a line of its own.
    static std::string ReportURL(const std::string& recipient, const std::string& subject, const std::string& body);

    // The longest text one program argument may hold here (the terminating NUL excluded):
    // the desktop's opener gets the URL as one argument.
    static constexpr size_t kMaxURLBytes = 128 * 1024 - 1;
    static constexpr const char* kCutNotice = "[The report was cut here: it was too long for one e-mail.]";
    static constexpr const char* kOpenFailed = "The report could not be handed to an e-mail program. Please write to ";

protected:
    void Layout() override;
    void CreateControls() override;

    bool okayToSend = false;
};
