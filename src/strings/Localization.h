/*
 * Declares the text accessors as plain functions, so a misspelled name fails at compile time and
 * not as a failed lookup. The string files define them by expanding their row lists, and the same
 * rows fill the tables in LocalizedTexts::detail. A caller such as the Views page asks for a text,
 * gets a std::string of its own, and fills in "^0" where there is one. A string already fetched
 * does not change later, so a control shows the text from the moment it was made. The blocks that
 * reopen Localization form a single namespace, so a name can have one meaning across them.
 */
#pragma once

// Every text the program shows, by name. Each accessor looks its text up at the moment of the call
// (never cached), so a Localizable.strings file of the running language can replace the English text;
// where it has none, the English text written beside the accessor's key is returned unchanged.
//
// Key of an accessor: module name, ".", member name with its case ("kCommonStrings.KDelete",
// "Localization.DefaultDirName"). Line breaks inside texts are single CR characters ("\r").
// Texts holding "^0" expect the caller to replace its first occurrence only (fw::Replace).

#include <string>

// Texts that several windows share.
namespace kCommonStrings {
std::string kCancel();
// The capital K belongs to the key. Renaming an accessor also changes its key, and a translation
// stored under the old one is then no longer found.
std::string KDelete();
std::string kDisable();
std::string kSave();
// Takes the address in place of "^0", whereas kOpenInWeb speaks of "the following URL" and has no
// placeholder, so its caller has to show the address separately.
std::string kOpenInWebMsg();
std::string kOpenInWeb();
std::string kOK();
std::string kSelect();
std::string kShort();
std::string kLong();
std::string kPreferences();
std::string kName();
std::string kNone();
std::string kUpdate();
std::string kRevert();
std::string kOther();
std::string kType();
std::string kWith();
std::string kCopy();
std::string kKnowledgeBase();
std::string kOnlineDiscussionForum();
std::string kGo();
}   // namespace kCommonStrings

// Menu bar.
namespace Localization {
// The View menu's texts are in the next block, together with those of the browser window.
std::string kFile();
std::string kFileNewBrowser();
std::string kFileNewTab();
std::string kFileNewFolder();
std::string kFileOpen();
std::string kFileOpenWith();
std::string kFileCloseTab();
std::string kFileCloseWindow();
std::string kFileGetInfo();
std::string kFileDuplicate();
std::string kFileShowOriginal();
std::string kFileMakeAlias();
std::string kFileAddToShelf();
std::string kFileRevealInFinder();
std::string kFileMoveToTrash();
std::string kFileEmptyTrash();
std::string kQuit();
std::string kEdit();
std::string kEditUndo();
std::string kEditCut();
std::string kEditCopy();
std::string kEditPaste();
std::string kEditClear();
std::string kEditSelectAll();
std::string kEditFind();
std::string kFindFindFile();
std::string kEditPreferences();
// A key apart from kBack in the next block, so the two can be translated differently. The same
// goes for kGoForward and kForward.
std::string kGoBack();
std::string kGoEnclosingFolder();
std::string kGoForward();
std::string kGoRefresh();
std::string kGoComputer();
std::string kGoHome();
std::string kGoApplications();
std::string kGoDocuments();
std::string kGoMarkSnapBack();
std::string kGoToSnapBack();
std::string kFavorites();
std::string kTools();
std::string kToolsPreviewFile();
std::string kToolsDelete();
std::string kToolsBatchInfo();
std::string kToolsSaveList();
std::string kWindow();
std::string kWindowShowNext();
std::string kWindowCollapse();
std::string kWindowToFront();
std::string kWindowNextTab();
std::string kWindowPrevTab();
std::string kAbout();
std::string kCheckForUpdate();
}   // namespace Localization

// View menu, browser window and file view.
namespace Localization {
std::string kView();
// The Views page offers these five as rows of its default view popup. The order there comes from
// popFileView_Open, so moving lines here changes nothing.
std::string kViewAsList();
std::string kViewAsIcons();
std::string kViewAsDetailed();
std::string kViewAsThumbnail();
std::string kViewAsCompactList();
std::string kViewShowInvisibles();
// This and the next text label the two icon size sliders on the Views page.
std::string kViewFolderListIconSize();
std::string kViewFileListIconSize();
std::string kViewArangeBy();
// The English is the same as that of kCommonStrings::kName, but the key is
// "Localization.kArrangeName", so a translation has to give both.
std::string kArrangeName();
std::string kArrangeDateModified();
std::string kArrangeDateCreated();
std::string kArrangeSize();
std::string kArrangeKind();
std::string kArrangeReverse();
std::string kViewIconViewColumns();
std::string kIconViewColumnsFitToWindow();
std::string kViewShelfSize();
std::string kShelfSizeHide();
std::string kShelfSizeSmall();
std::string kShelfSizeMedium();
std::string kShelfSizeLarge();
std::string kViewShowTabBar();
std::string kViewFileBanks();
std::string kViewFilterColumn();
std::string kViewFlavors();
std::string kFlavorsDefault();
std::string kFlavorsAddFlavor();
std::string kBack();
std::string kForward();
std::string kParent();
std::string kHome();
std::string kReload();
std::string kSearch();
std::string kLocalDisk();
std::string kSelection();
std::string kEverywhere();
std::string kDragToAddToShelf();
std::string kNoFavorites();
std::string kDisplayInList();
std::string kRemove();
std::string kNoPreviewShowing();
std::string kShowPreviewPane();
std::string kSnapBackHelp();
std::string kPathSplitterHelp();
std::string kCloseOtherTabs();
std::string kHideTabs();
std::string kOpenInNewTab();
std::string kLabel();
std::string kPasteInFolder();
std::string kShowPackageContents();
std::string kNewTextFile();
std::string kItems();
// Ends in three dots, which are part of the text, so the caller adds none. kSelectAppToOpenWith is
// the form that speaks of the current file.
std::string kSelectAppToOpen();
std::string kSelectAppToOpenWith();
// The Views page uses this and the next three as captions of its column boxes. They are looked up
// while the page is made.
std::string kDateModified();
std::string kDateCreated();
std::string kSize();
std::string kKind();
// The English begins in lower case, while DefaultTextFileName gives "Untitled Text File"; each is
// returned as it is written in its row.
std::string DefaultDirName();
std::string DefaultTextFileName();
std::string kDropFilesForBank();
std::string kRemoveTop();
std::string kSendToBack();
std::string kNewFilter();
}   // namespace Localization

// Preferences window.
namespace Localization {
std::string kGeneral();
std::string kAppearance();
std::string kViews();
std::string kFileBrowserBehavior();
std::string kNewTrovexwindowsOpen();
std::string kPrefsOpenAtOptions();
std::string kSelectFolderToStart();
std::string kEnabledTabbedBrowsing();
std::string kCollapseAllFolders();
std::string kShowChildFolderConnections();
std::string kPrefsExpandOneClick();
std::string kPrefsSortFolderFirst();
std::string kPrefsCheckForUpdate();
// Heading on the Views page above the icon size sliders; kDefaultView labels the popup below them.
std::string kDefaultSettings();
std::string kDefaultView();
std::string kDefaultShelfSize();
std::string kPrefsFileViewFont();
std::string kPrefsFileViewSize();
// Heading above the four column boxes of the Views page.
std::string kPrefsShowColumns();
std::string kSpringLoadingFoldersDelay();
// Heading of the thumbnail group on the Views page; kPrefsOnlyShowPictures is the smaller line
// under it, above the size slider.
std::string kPrefsThumbnailViewBehavior();
std::string kPrefsOnlyShowPictures();
std::string kPreviewMovies();
std::string kPrefsFalvorsDesc();
std::string kNewFlavor();   // followed by one space and the new flavor's number
std::string kTextColor();
std::string kPrefsEvenRows();
std::string kPrefsOddRows();
std::string kPrefsHighlight();
std::string kPrefsSelectedText();
std::string kOpenString();
}   // namespace Localization

// Information windows: Get Info, batch changer, date editor.
namespace Localization {
// This and the next four carry their colon in the text, so a caller that adds one would show two.
std::string kWhere();
std::string kInfoSize();
std::string kCreated();
std::string kModified();
std::string kVersion();
std::string kMacType();
std::string kMacCreator();
std::string kVisible();
std::string kLocked();
std::string kExtensionVisible();
std::string kCalculatingSize();
std::string kGetFinderInfo();
std::string kAliasOnDesktop();
std::string kTodaysDate();
std::string kSelectApplication();
std::string kCantGetFIleInfo();
std::string kCantModifyInfoFileNotFound();
std::string kBatchInfoChanger();
std::string kBatchInfoDesc();
std::string kComment();
std::string kChangeFinderFlags();
std::string kChangeTypeCreator();
std::string kCreator();
std::string kFilesAndFolders();
std::string kFiles();
std::string kFolders();
std::string kSelectedItemsOnly();
// These choices have keys apart from kReplace and kRemove, which belong to other blocks of the
// same namespace.
std::string kReplaceFirst();
std::string kReplaceAll();
std::string kAppend();
std::string kRemoveFirst();
std::string kRemoveAll();
std::string kUnchanged();
std::string kNoBrowserWindowOpened();
std::string kCantFindDirInTrovexWindow();
// Ends with two line breaks, so whatever the caller appends starts after a blank line.
std::string kCantLaunchFiles();
std::string kSetDate();
std::string kEnterDateTime();
std::string kDate();
std::string kMonth();
std::string kDay();
std::string kYear();
std::string kTime();
// Names the accepted forms in its own wording, so a change to what the date editor accepts has to
// be made in this text and its translations too.
std::string kInvalidDate();
// Takes a number: with 3 for "^0" it reads "and 3 more". kBatchStoppedLeft takes its count in the
// same way.
std::string kBatchMoreFailures();
std::string kBatchStoppedLeft();
}   // namespace Localization

// Tool windows and update check.
namespace Localization {
std::string kSaveFileList();
std::string kLocation();
std::string kVisibility();
std::string kFormatOptions();
std::string kCharacter();
std::string kSelectSaveListLocation();
// Not the same as kCantCreateTextFileNoTargetFolder below, which gives a target folder that was
// not found as the reason.
std::string kCantCreateTextFile();
std::string kFilterName();
std::string kNewFilterDesc();
std::string kFilterOptions();
std::string kSameAs();
std::string kFilterColumn();
std::string kPermanentlyDeleteFilesDesc();
// Has a key apart from the menu's kFileMoveToTrash, so a translation of one does not reach the
// other.
std::string kMoveToTrash();
std::string kConfirmDeleteSelectedFiles();
std::string kDeleteWindowTitle();
std::string kListedItemsNotDeleted();   // followed by one line per item
std::string kListedItemsNotTrashed();
std::string kPreparingToCopy();
std::string kItemsToBeCopied();
std::string kCommandToStop();
std::string kCopying();
std::string kControlPeriodOrEscToStop();
std::string kPreparingToDelete();
std::string kItemsDeleted();
std::string kDeleting();
std::string kTo();
std::string kConnecting();
std::string kConnected();
std::string kLatestVersion();
std::string kYourVersion();
std::string kDownload();
std::string kNewVersionAvailableNote();
std::string kNoNewVersion();
std::string kNewVersionAvailable();
std::string kNotNow();
std::string kUpdateServerUnreachable();
std::string kUpdateCheckFailed();
}   // namespace Localization

// File operation messages and alerts.
namespace Localization {
std::string kSystemReportedError();
// Needs the item's name for "^0" and then the error appended at the end. kSystemReportedError
// takes neither and can be shown as it is.
std::string kCantDeleteItem();
std::string kCantDeleteVolume();
std::string kCantMoveFile();
// Asks a question and takes the file's name for "^0"; kFileNameAlreadyExists only states the clash
// and has no placeholder.
std::string kFileWithNameAlreadyExists();
std::string kDontReplace();
std::string kReplace();
std::string kDestinationNotExist();
std::string kFileNotFound();
std::string kIncorrectPerm();
std::string NotEnoughMemory();
std::string kCantuseName();
std::string kNotEnoughFreeSpace();
std::string kIncorrectAccess();
std::string kResourceNotFound();
std::string kCantMoveIntoChild();
std::string kDirNotFound();
std::string kNotEnoughMemToLaunch();
std::string kNoteEnoughMemoryForPart();
std::string kErrorInParameterList();
std::string kFileNameAlreadyExists();
std::string kFileBusy();
std::string kDestinationVolumeLocked();
std::string kFileIsLocked();
std::string kVolumeWriteProtected();
std::string kDestinationFolderNotFound();
std::string kBadFileName();
// "^0" is the limit and not the name, and it counts bytes: in UTF-8 an accented letter takes more
// than one, so fewer characters may fit. The order of the declarations is free; the table lists
// this one before kBadFileName.
std::string kNameTooLong();
std::string kIOError();
std::string kNoVolumeExists();
std::string kConfirmDelete();
// Asks whether to make the file visible, so it needs an answer, while kCantAddToShelf only reports
// that the file was already added.
std::string kCantAddToShelfInvisible();
std::string kCantAddToShelf();
std::string kNoApplicationForDocument();
std::string kAliasOriginalNotFound();
std::string kAliasLoops();
std::string kCantCreateAlias();
std::string kCantCreateFolder();
std::string kCantCreateTextFileNoTargetFolder();
std::string kItemNoLongerFoundRemove();
// Wraps a folder's name and is no full sentence: "Music" becomes "Music (no longer found)".
// kFolderLookedFor does the same while the search is still going on.
std::string kFolderGone();
std::string kFolderLookedFor();
std::string kCantUnmountVolumes();
std::string kAppleEventError();
std::string kCantFindManual();
std::string kCantFindManualInDocFolder();
// Covers the Trash alone, while kCantDeleteVolume speaks of deleting as well. Both take the
// volume's name for "^0".
std::string kCantTrashVolume();
std::string kAttributesNotKept();
// "^0" is a number here, so the caller turns the count into text before replacing it: 12 gives
// "Empty the Trash? 12 items will be deleted permanently."
std::string kEmptyTrashConfirm();
}   // namespace Localization
