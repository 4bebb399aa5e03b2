/*
 * Finds an icon in two steps: the type code picks a row of kKinds, whose theme name is tried
 * first, and the row's standard pixmap from the application style stands in when the theme has no
 * such image.
 */
#include "platform/fw/gui/SystemIcons.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <map>

namespace fw {

namespace {

struct Kind {
    const char* type;
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

const Kind kKinds[] = {
    {"fold", "folder", QStyle::SP_DirIcon},
    {"ofld", "folder-open", QStyle::SP_DirOpenIcon},
    {"disk", "drive-harddisk", QStyle::SP_DriveHDIcon},
    {"hdsk", "drive-harddisk", QStyle::SP_DriveHDIcon},
    {"cddr", "drive-optical", QStyle::SP_DriveCDIcon},
    {"trsh", "user-trash", QStyle::SP_TrashIcon},
    {"ftrh", "user-trash-full", QStyle::SP_TrashIcon},
    {"desk", "user-desktop", QStyle::SP_DesktopIcon},
    {"FNDR", "system-file-manager", QStyle::SP_DirHomeIcon},
    {"APPL", "application-x-executable", QStyle::SP_ComputerIcon},
    {"TEXT", "text-plain", QStyle::SP_FileIcon},
};

QIcon ThemeIcon(const QString& name)
{
    // Keeps null icons too, so a name the theme lacks is not searched for again. Codes with the
    // same theme name, such as "disk" and "hdsk", share one entry.
    static std::map<QString, QIcon> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    QIcon icon = QIcon::fromTheme(name);
    cache.emplace(name, icon);
    return icon;
}

}   // namespace

QIcon SystemIcon(const std::string&, const std::string& type)
{
    const Kind* kind = nullptr;
    // The match is exact, case included: "FNDR" is found, "fndr" leaves kind null and gets the
    // generic document.
    for (const Kind& k : kKinds)
        if (type == k.type) kind = &k;
    QIcon icon = ThemeIcon(QString::fromLatin1(kind ? kind->themeName : "text-x-generic"));
    if (icon.isNull())
        if (QStyle* style = QApplication::style())
            icon = style->standardIcon(kind ? kind->fallback : QStyle::SP_FileIcon);
    return icon;
}

}   // namespace fw
