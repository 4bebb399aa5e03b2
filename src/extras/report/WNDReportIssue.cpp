/*
 * Turns an uncaught exception into a text report and opens it as a mailto link once the user
 * agrees in a modal dialog. ReportUnhandled is the entry: it builds one dialog at a time under the
 * gReporting flag and logs whatever fails on the way. askToSend shows the dialog, and the button
 * handlers only record the answer in okayToSend and hide the window, so the description can still
 * be read afterwards. ReportBody then gathers the text, and ReportURL encodes it and cuts it to
 * the length limit. The encoding works character by character, so a cut never splits a UTF-8
 * sequence or a "%" escape.
 */
#include "extras/report/WNDReportIssue.h"

#include <sys/utsname.h>

#include <exception>

#include "controls/Kit.h"
#include "core/MakerSite.h"
#include "core/RuntimeExceptionPlus.h"
#include "platform/carbon/Gestalt.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/SystemLog.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/fw/values/Text.h"

namespace {

// ReportBody mixes this with the platform's line ending; ReportURL brings them all to kLineBreak
// before encoding.
const std::string kCR = "\r";
const std::string kLineBreak = "\r\n";   // how a mail body breaks its lines

bool IsAlphanumeric(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Appends the encoding of the character at `pos` and answers its length in bytes.
size_t EncodeCharAt(const std::string& text, size_t pos, std::string& out)
{
    // The digits of the "%" escapes: byte 0x2F takes kDigits[2] and kDigits[15] and becomes "%2F".
    static const char kDigits[] = "0123456789ABCDEF";
    const size_t n = fw::CharBytesAt(text, pos);
    for (size_t i = pos; i < pos + n; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only a one-byte character can pass unchanged; each byte of a longer one is escaped, so a
        // two-byte character takes six bytes in the link.
        if (n == 1 && IsAlphanumeric(byte)) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back('%');
            out.push_back(kDigits[byte >> 4]);
            out.push_back(kDigits[byte & 15]);
        }
    }
    return n;
}

// The longest start of `text` whose encoding takes at most `room` bytes, cut between
// characters, encoded.
std::string EncodedPrefix(const std::string& text, size_t room)
{
    std::string out;
    std::string one;
    // `pos` counts bytes of the source and out.size() bytes of the encoding. The two drift apart
    // with each escape, so the room is checked against the encoded size alone.
    for (size_t pos = 0; pos < text.size();) {
        one.clear();
        const size_t n = EncodeCharAt(text, pos, one);
        // The character is encoded into `one` first, so one that does not fit is left out whole:
        // with 5 bytes of room, a two-byte character needing 6 ends the loop.
        if (out.size() + one.size() > room) break;
        out += one;
        pos += n;
    }
    return out;
}

// True while a report's dialog is up: a second exception meanwhile gets no window.
bool gReporting = false;

// Holds gReporting for the length of a scope, so the flag is cleared on each way out, exceptions
// included. Copying is barred because the copy's destructor would clear the flag while the report
// is still up.
class ReportingNow {
public:
    ReportingNow() { gReporting = true; }
    ~ReportingNow() { gReporting = false; }
    ReportingNow(const ReportingNow&) = delete;
    ReportingNow& operator=(const ReportingNow&) = delete;
};

// Writes the exception's class and message to the system log, for the cases in which no dialog can
// show them.
void Log(const std::string& what, const fw::RuntimeException& error)
{
    fw::SystemLog(fw::LogLevel::Error, what + ": " + RuntimeExceptionPlus::Type(error) + ": " + error.Message);
}

}   // namespace

WNDReportIssue::WNDReportIssue() { Construct(); }
WNDReportIssue::~WNDReportIssue() = default;

void WNDReportIssue::Layout()
{
    kit::Apply(*this,
               {.title = "Report Issue", .width = 488, .height = 313, .resizeable = true, .maximizeButton = true});
}

void WNDReportIssue::CreateControls()
{
    auto icon = fw::NewControl<fw::Canvas>("iconCanvas", 0, 27, 19, 32, 32);
    icon->EraseBackground = true;
    icon->DoubleBuffer = false;
    icon->AcceptFocus = false;
    icon->Paint = [this](fw::Ref<fw::Graphics> g) { iconCanvas_Paint(g); };
    AddControl(icon);

    AddControl(
        kit::Label("slabel", {.left = 67, .top = 14, .width = 401, .height = 94, .tab = 1},
                   "Trovex has encountered an error while trying to perform the operation. You can send a report "
                   "by email to Quenbrook so that we can look into this issue for  you as soon as possible. The "
                   "information sent to Quenbrook includes your operating system, the kind of computer you are "
                   "using and any details you specify below.",
                   {}, {.multiline = true}));
    AddControl(kit::Label("tlabel", {.left = 27, .top = 111, .width = 400, .height = 20, .tab = 2},
                          "Please describe what you were doing to lead to this error:"));

    // ReportBody gets this field's text as the description; an empty one is accepted and leaves
    // "Description: " with nothing after it.
    auto body = kit::Field<SelectAllField>("bodyFld", {.left = 27, .top = 134, .width = 440, .height = 114, .tab = 3});
    AddControl(body);

    auto no = kit::Button("cancel", {.left = 247, .top = 273, .width = 69, .height = 20, .tab = 4}, "Cancel");
    no->Cancel = true;
    no->Action = [this] { cancel_Action(); };
    AddControl(no);

    auto yes = kit::Button("ok", {.left = 328, .top = 273, .width = 140, .height = 20, .tab = 5}, "E-mail Report");
    yes->Default = true;
    yes->Action = [this] { ok_Action(); };
    AddControl(yes);

    auto tips = kit::Styled<LinkText>("StaticText1", {.left = 27, .top = 250, .width = 305, .height = 15, .tab = 6},
                                      {.size = 10});
    tips->Text = std::string("Click Here for Trouble Shooting Tips if the problem persists");
    tips->Multiline = false;
    tips->Open = [this] { StaticText1_Open(); };
    AddControl(tips);

    auto privacy = kit::Styled<LinkText>("StaticText2", {.left = 5, .top = 282, .width = 148, .height = 20, .tab = 7},
                                         {.size = 10});
    privacy->Text = std::string("Privacy Policy");
    privacy->Multiline = false;
    privacy->Open = [this] { StaticText2_Open(); };
    AddControl(privacy);

    // The menu's Select All is passed on to the description field.
    AddMenuHandler("EditSelectAll", [this] { return bodyFld()->_EditSelectAll_Action(); });
}

fw::Ref<fw::Canvas> WNDReportIssue::iconCanvas() { return ControlAs<fw::Canvas>("iconCanvas"); }
fw::Ref<fw::StaticText> WNDReportIssue::slabel() { return ControlAs<fw::StaticText>("slabel"); }
fw::Ref<fw::StaticText> WNDReportIssue::tlabel() { return ControlAs<fw::StaticText>("tlabel"); }
fw::Ref<SelectAllField> WNDReportIssue::bodyFld() { return ControlAs<SelectAllField>("bodyFld"); }
fw::Ref<fw::PushButton> WNDReportIssue::cancel() { return ControlAs<fw::PushButton>("cancel"); }
fw::Ref<fw::PushButton> WNDReportIssue::ok() { return ControlAs<fw::PushButton>("ok"); }
fw::Ref<LinkText> WNDReportIssue::StaticText1() { return ControlAs<LinkText>("StaticText1"); }
fw::Ref<LinkText> WNDReportIssue::StaticText2() { return ControlAs<LinkText>("StaticText2"); }

void WNDReportIssue::iconCanvas_Paint(fw::Ref<fw::Graphics> g) { g->DrawCautionIcon(0, 0); }

// Hides the window and leaves the closing to askToSend, which goes on from ShowModal.
void WNDReportIssue::cancel_Action()
{
    okayToSend = false;
    Hide();
}

// The only place that sets okayToSend to true, so a dialog that ends in another way sends nothing.
// The window must survive this call, because askToSend reads bodyFld afterwards.
void WNDReportIssue::ok_Action()
{
    okayToSend = true;
    Hide();
}

void WNDReportIssue::StaticText1_Open() { StaticText1()->sURL = MakerSite::kTechSupportPage; }
void WNDReportIssue::StaticText2_Open() { StaticText2()->sURL = MakerSite::kPrivacyPage; }

// The result is at least as long as the text, since each byte becomes one or three; the
// reservation is only the lower bound. It yields after each character, so other threads may run
// during a long body.
std::string WNDReportIssue::encodeURL(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        pos += EncodeCharAt(text, pos, out);
        fw::Thread::YieldNow();
    }
    return out;
}

std::string WNDReportIssue::typeOfCPU(int32_t code)
{
    switch (code) {
    case 0:
        return "68000";
    case 1:
        return "68010";
    case 2:
        return "68020";
    case 3:
        return "68030";
    case 4:
        return "68040";
    case 0x101:
        return "PowerPC 601";
    case 0x103:
        return "PowerPC 603";
    case 0x104:
        return "PowerPC 604";
    case 0x106:
        return "PowerPC 603e";
    case 0x107:
        return "PowerPC 603ev";
    case 0x108:
        return "G3";
    case 0x109:
        return "PowerPC 604e";
    case 0x10A:
        return "PowerPC 604ev";
    case 0x10C:
        return "G4";
    default:
        return "unknown";
    }
}

std::string WNDReportIssue::Recipient() { return MakerSite::kSupportAddress; }

std::string WNDReportIssue::Subject()
{
    return "Trovex " + (fw::AppExists() ? fw::App().LongVersion() : std::string()) + " bug report";
}

std::string WNDReportIssue::SystemVersionText(int32_t sysv)
{
    // This answer is a marker and not a version in hexadecimal digits, so it must be caught before
    // the digits are split.
    if (sysv == carbon::gestaltStandInSystemVersion) return carbon::SystemName();
    std::string h = fw::Hex(sysv);
    // The split below needs three digits: "75" is padded to "075" and reads "0.7.5". Without the
    // padding, n - 2 would leave the major part empty, or wrap round for a single digit.
    if (h.size() < 3) h.insert(0, 3 - h.size(), '0');
    const size_t n = h.size();
    // The last two digits are the minor and bug parts and all before them is the major part, so
    // "922" gives "9.2.2".
    return h.substr(0, n - 2) + "." + h.substr(n - 2, 1) + "." + h.substr(n - 1, 1);
}

std::string WNDReportIssue::ReportBody(const fw::RuntimeException& exc, const std::string& location,
                                       const std::string& description)
{
    const std::string le = fw::EndOfLine();
    std::string body = "Issue: " + RuntimeExceptionPlus::Type(exc) + kCR;
    body += RuntimeExceptionPlus::StackTrace(exc) + le;
    body += "-" + le;
    const std::vector<std::string> stack = exc.Stack();
    // The line ending goes between entries, not after the last one; the line below adds that one,
    // also when the stack is empty.
    for (size_t i = 0; i < stack.size(); ++i) body += (i ? le : std::string()) + stack[i];
    body += le;
    body += "Location: " + location + kCR + kCR;
    int32_t answer = 0;
    // `answer` is used only when the call succeeds, so a selector the service does not know drops
    // its line from the report.
    if (carbon::SystemGestalt("sysv", answer)) body += "OS: " + SystemVersionText(answer) + kCR;
    if (carbon::SystemGestalt("cput", answer)) body += "CPU: " + typeOfCPU(answer) + kCR;
    // The kind of computer the text above the report promises: the processor architecture the
    // kernel names (x86_64, aarch64...).
    if (utsname names{}; ::uname(&names) == 0 && names.machine[0])
        body += "Processor: " + std::string(names.machine) + kCR;
    body += kCR + "Description: " + description;
    return body;
}

std::string WNDReportIssue::ReportURL(const std::string& recipient, const std::string& subject, const std::string& body)
{
    // A subject too long for the link (a runaway version text) keeps a quarter of the room.
    std::string head =
        "mailto:" + encodeURL(recipient) + "?subject=" + EncodedPrefix(subject, kMaxURLBytes / 4) + "&body=";
    // The line breaks are made uniform before any measuring, because the cutting loop below finds
    // lines by searching for kLineBreak alone.
    const std::string lines = fw::ReplaceLineEndings(body, kLineBreak);
    std::string encoded = encodeURL(lines);
    if (head.size() + encoded.size() <= kMaxURLBytes) return head + encoded;

    // From here on the body is too long. The notice is encoded first, as its encoded length has to
    // come out of the room.
    const std::string notice = encodeURL(kLineBreak + kCutNotice);
    // The subtraction is unsigned, so head and notice together must stay below kMaxURLBytes. The
    // cap on the subject, 131071 / 4 = 32767 bytes, keeps most of the room for the body.
    const size_t room = kMaxURLBytes - head.size() - notice.size();
    std::string kept;
    // Adds whole lines while they fit. For "a\r\nb" the first pass takes "a" and moves start to 1
    // + 2 = 3, and the second takes "\r\nb".
    for (size_t start = 0; start < lines.size();) {
        size_t end = lines.find(kLineBreak, start);
        const bool lastLine = end == std::string::npos;
        end = lastLine ? lines.size() : end;
        // A line and the break before it: the notice brings its own break after the last one kept.
        const std::string line = (start ? kLineBreak : std::string()) + lines.substr(start, end - start);
        const std::string enc = encodeURL(line);
        if (kept.size() + enc.size() > room) {
            // A line that does not fit is dropped whole if little room is left, and cut if much
            // is. With a room of 98000 bytes, 60000 left keeps the line's beginning, while 40000
            // left drops the line.
            const size_t left = room - kept.size();
            if (left > room / 2) kept += EncodedPrefix(line, left);
            break;
        }
        kept += enc;
        // On the last line start becomes lines.size(), which ends the loop; otherwise it steps
        // over the break, which the next pass puts back in front of its line.
        start = lastLine ? lines.size() : end + kLineBreak.size();
    }
    return head + kept + notice;
}

// Runs one report from question to mail draft. ShowModal returns only when the dialog has ended,
// so okayToSend and the description are final when they are read.
void WNDReportIssue::askToSend(fw::RuntimeException& exc, const std::string& location)
{
    const std::string recipient = Recipient();
    const std::string subject = Subject();
    ShowModal();
    if (okayToSend) {
        const std::string body = ReportBody(exc, location, bodyFld()->Text.Get());
        // When the desktop does not take the link, the message names the address, so the user can
        // still write by hand.
        if (!fw::ShowURL(ReportURL(recipient, subject, body))) fw::MsgBox(std::string(kOpenFailed) + recipient + ".");
    }
    // The buttons only hide the window, so it is normally still open here and has to be closed;
    // the test covers a dialog that was closed by other means.
    if (IsOpen()) Close();
}

void WNDReportIssue::askToSend(fw::RuntimeException& exc) { askToSend(exc, std::string()); }

bool WNDReportIssue::ReportUnhandled(fw::RuntimeException& error)
{
    // The modal dialog keeps handling events, so another exception can arrive here while it is up.
    // It is logged and answered as handled, without a second dialog.
    if (gReporting) {
        Log("Not reported while another report is open", error);
        return true;
    }
    // Set before the dialog is built, so that an exception reported during its construction is
    // already held back. Being declared first, it is also destroyed after the `dialog` reference.
    ReportingNow reporting;
    fw::Ref<WNDReportIssue> dialog;
    try {
        dialog = fw::New<WNDReportIssue>();
        dialog->askToSend(error, "Unknown Source");
    } catch (fw::RuntimeException& failure) {
        Log("The issue report failed", failure);
    } catch (std::exception& failure) {
        fw::SystemLog(fw::LogLevel::Error, std::string("The issue report failed: ") + failure.what());
    } catch (...) {
        fw::SystemLog(fw::LogLevel::Error, "The issue report failed");
    }
    // A report that failed half-way leaves no dialog behind.
    try {
        // `dialog` is still nil when its construction threw. Closing can throw as well, hence the
        // second try block.
        if (dialog && dialog->IsOpen()) dialog->Close();
    } catch (...) {
        fw::SystemLog(fw::LogLevel::Error, "The issue report's dialog did not close");
    }
    return true;
}
