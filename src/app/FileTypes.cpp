#include "app/FileTypes.h"

namespace FileTypes {

fw::Ref<fw::FileType> pAny;
fw::Ref<fw::FileType> pAPPL;
fw::Ref<fw::FileType> pPrefsFile;
fw::Ref<fw::FileType> pTextFile;
fw::Ref<fw::FileType> pRotext;
fw::Ref<fw::FileType> pAppOSX;
fw::Ref<fw::FileType> pImagefile;

namespace {
// The properties in the order the types are made and dropped.
fw::Ref<fw::FileType>* const kProperties[] = {&pAny, &pAPPL, &pPrefsFile, &pTextFile, &pRotext, &pAppOSX, &pImagefile};

fw::Ref<fw::FileType> Make(const char* name, const char* extensions, const char* macType, const char* macCreator)
{
    fw::Ref<fw::FileType> t = fw::New<fw::FileType>();
    t->Name = name;
    t->Extensions = extensions;
    t->MacType = macType;
    t->MacCreator = macCreator;
    fw::FileTypes::Define(t->Name, t->MacType, t->MacCreator, t->Extensions);
    return t;
}
}   // namespace

void _Initialize()
{
    // The lists are kept as written, the repeated ".html" and the run-together ".gif.jfif"
    // included: other code compares them character for character.
    pAny = Make("any", "", "????", "????");
    pAPPL = Make("APPL", ".app", "APPL", "????");
    pPrefsFile = Make("PrefsFile", "", "pref", "TRVX");
    pTextFile = Make("TextFile",
                     ".html;.php;.html;.xml;.htm;.txt;.css;.asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;"
                     ".java;.m2;.m3;.mak;.text",
                     "TEXT", "????");
    pRotext = Make("rotext", "", "????", "ttxt");
    pAppOSX = Make("AppOSX", ".app", "????", "????");
    pImagefile =
        Make("imagefile", ".jfx;.tif;.tiff;.bmp;.jp2;.gif.jfif;.jpe;.jpeg;.jpg;.png;.mac;.pct;.pic;.pict;.gif;.psd",
             "????", "????");
}

void Release()
{
    for (fw::Ref<fw::FileType>* p : kProperties) {
        if (*p) fw::FileTypes::Undefine((*p)->Name);
        *p = nullptr;
    }
}

}   // namespace FileTypes
