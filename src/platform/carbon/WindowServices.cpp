/*
 * Carries Window Manager calls over to the framework's windows. Calls that take a window reference
 * first resolve it with fw::Window::FromHandle, then check their other arguments, and only then
 * change anything. Visibility, geometry and title bar buttons go through fw::Window itself, while
 * the modified flag and the proxy file live on the Qt widget behind host(), so those calls also
 * need a host. Setting a proxy file runs in two steps, FSSpec to path and then path to widget,
 * which can also be called separately.
 */
#include "platform/carbon/WindowServices.h"

#include <QFile>
#include <QMainWindow>
#include <QVariant>

#include "platform/fw/gui/Window.h"

namespace carbon {

namespace {
// The proxy file's raw path bytes live with the window's widget.
constexpr const char* kProxyPathProperty = "trovexProxyPath";
}   // namespace

OSStatus TransitionWindow(WindowRef window, uint32_t effect, uint32_t action, const Rect* bounds)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w) return errInvalidWindowRef;
    // The effect is only checked to lie in 1 to 5 and has no influence afterwards: zoom and fade
    // give the same immediate change.
    if (effect < kWindowZoomTransitionEffect || effect > kWindowGenieTransitionEffect) return kParamErr;
    switch (action) {
    case kWindowShowTransitionAction:
        w->Show();
        return kNoErr;
    case kWindowHideTransitionAction:
        w->Hide();
        return kNoErr;
    case kWindowMoveTransitionAction:
    case kWindowResizeTransitionAction: {
        // Checked before the first assignment, so a missing or inverted rectangle leaves the
        // window where it was. A rectangle of zero width or height passes.
        if (!bounds || bounds->right < bounds->left || bounds->bottom < bounds->top) return kParamErr;
        w->Left = static_cast<int32_t>(bounds->left);
        w->Top = static_cast<int32_t>(bounds->top);
        // A resize also moves. Bounds with left 100, top 50, right 500, bottom 350 give Left 100,
        // Top 50, Width 400, Height 300; a move takes only the first two.
        if (action == kWindowResizeTransitionAction) {
            w->Width = bounds->right - bounds->left;
            w->Height = bounds->bottom - bounds->top;
        }
        return kNoErr;
    }
    default:
        return kParamErr;
    }
}

OSStatus ChangeWindowAttributes(WindowRef window, uint32_t setAttributes, uint32_t clearAttributes)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w) return errInvalidWindowRef;
    // A bit in both masks is contradictory, so the call is refused before any property changes.
    if (setAttributes & clearAttributes) return kParamErr;
    auto apply = [&](uint32_t mask, fw::Property<bool>& property) {
        if (setAttributes & mask) property = true;
        else if (clearAttributes & mask) property = false;
    };
    apply(kWindowCloseBoxAttribute, w->CloseButton);
    // Both zoom bits drive one button and either is enough. Setting the horizontal bit while
    // clearing the vertical one passes the check above, and the set side wins.
    apply(kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute, w->MaximizeButton);
    apply(kWindowCollapseBoxAttribute, w->MinimizeButton);
    apply(kWindowResizableAttribute, w->Resizeable);
    return kNoErr;
}

OSStatus CollapseWindow(WindowRef window, bool collapse)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w) return errInvalidWindowRef;
    if (collapse) w->Minimize();
    else w->Restore();
    return kNoErr;
}

OSStatus SetWindowModified(WindowRef window, bool modified)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w || !w->host()) return errInvalidWindowRef;
    w->host()->setWindowModified(modified);
    return kNoErr;
}

bool IsWindowModified(WindowRef window)
{
    fw::Window* w = fw::Window::FromHandle(window);
    return w && w->host() && w->host()->isWindowModified();
}

OSStatus SetWindowProxyFSSpec(WindowRef window, const FSSpec* spec)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w || !w->host()) return errInvalidWindowRef;
    if (!spec) return kParamErr;
    std::string path;
    // A failed lookup returns here, before the widget is touched.
    if (const OSErr err = FSSpecProxyPath(spec, path); err != noErr) return err;
    return SetWindowProxyPath(window, path);
}

OSErr FSSpecProxyPath(const FSSpec* spec, std::string& path)
{
    if (!spec) return kParamErr;
    FSRef ref;
    const OSErr err = FSpMakeFSRef(spec, &ref);
    if (err != noErr) return err;
    return FSRefMakePath(&ref, path);
}

OSStatus SetWindowProxyPath(WindowRef window, const std::string& path)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w || !w->host()) return errInvalidWindowRef;
    // Kept as raw bytes because decoding a file name and encoding it again need not give the same
    // bytes.
    w->host()->setProperty(kProxyPathProperty, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    // Decoded for the title bar only; the path itself stays as bytes.
    w->host()->setWindowFilePath(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
    return kNoErr;
}

std::string GetWindowProxyPath(WindowRef window)
{
    fw::Window* w = fw::Window::FromHandle(window);
    if (!w || !w->host()) return {};
    // A property that was never set reads as an empty byte array, which becomes "".
    QByteArray path = w->host()->property(kProxyPathProperty).toByteArray();
    return std::string(path.constData(), static_cast<size_t>(path.size()));
}

}   // namespace carbon
