/*
 * Lists the classes the module offers, each with its identifier, name and creator function, and
 * hands the list out through class_table(). A class is registered from its row and made by calling
 * the row's creator. The table is constant data with static storage, so callers have nothing to
 * free. CMenu has no row: menus are made through module_services().
 */
#include "module/class_table.h"

#include "kzcore.h"
#include "controls/grid/grid_base.h"
#include "controls/input_box/input_box.h"
#include "controls/message_box/message_box.h"
#include "controls/popup_keyboard/popup_keyboard.h"
#include "controls/scroll_bar/scroll_bar.h"
#include "controls/text_edit/text_edit.h"
#include "devices/audio/audio_manager.h"
#include "devices/clipboard/clipboard.h"
#include "devices/localization/localization_manager.h"
#include "devices/serial/serial_manager.h"
#include "devices/sockets/socket_manager.h"
#include "devices/system_info/system_info.h"
#include "fonts/wrap/wrapped_string.h"
#include "graphics/factory/image_factory.h"
#include "shell/shell/shell.h"
#include "shell/system/system.h"
#include "shell/timer/timer_manager.h"
#include "shell/window/hosted_window.h"
#include "storage/files/file_manager.h"
#include "storage/pdb_manager/pdb_manager.h"
#include "storage/streams/native_formatter.h"
#include "storage/streams/persistence_manager.h"
#include "storage/streams/win32_persistence.h"

namespace kz {

namespace {

// The order of the rows is the order of registration, so moving a row changes it. A row stores a
// reference to its CLSID, not a copy, so that identifier must live as long as the table. A null
// creator marks a class that is listed but cannot be made: test create before calling it.
const ClassEntry kClasses[] = {
    {CLSID_CSystem, L"CSystem", create<CSystem>},
    {CLSID_CShell, L"CShell", create<CShell>},
    {CLSID_KZClipboard, L"KZClipboard", create<CClipboard>},
    {CLSID_KZSysInfo, L"KZSysInfo", create<CSysInfo>},
    {CLSID_CHostedWindow, L"CHostedWindow", create<CHostedWindow>},
    {CLSID_CScrollBar, L"CScrollBar", create<CScrollBar>},
    {CLSID_CWrappedString, L"CWrappedString", create<CWrappedString>},
    {CLSID_CTextEdit, L"CTextEdit", create<CTextEdit>},
    {CLSID_CGridBase, L"CGridBase", create<CGridBase>},
    {CLSID_CPopupKeyboard, L"CPopupKeyboard", create<CPopupKeyboard>},
    {CLSID_CSymbianLauncher, L"CSymbianLauncher", nullptr},  // GAP: no such launcher on the desktop
    {CLSID_CPersistenceManager, L"CPersistenceManager", create<CPersistenceManager>},
    {CLSID_CWin32Persistence, L"CWin32Persistence", create<CWin32Persistence>},
    {CLSID_CNativeFormatter, L"CNativeFormatter", create<CNativeFormatter>},
    {CLSID_CAudioManager, L"CAudioManager", create<CAudioManager>},
    {CLSID_CLocalizationManager, L"CLocalizationManager", create<CLocalizationManager>},
    {CLSID_CFileManager, L"CFileManager", create<CFileManager>},
    {CLSID_CPDBManager, L"CPDBManager", create<CPDBManager>},
    {CLSID_CSocketManager, L"CSocketManager", create<CSocketManager>},
    {CLSID_CSerialManager, L"CSerialManager", create<CSerialManager>},
    {CLSID_CTimerManager, L"CTimerManager", create<CTimerManager>},
    {CLSID_CInputBox, L"CInputBox", create<CInputBox>},
    {CLSID_CMessageBox, L"CMessageBox", create<CMessageBox>},
    {CLSID_CImageFactory, L"CImageFactory", create<CImageFactory>},
};

}  // namespace

// count must not be null, as it is written without a test. It is derived from the array's size, 24
// rows at present, so an added row is counted without a change here.
const ClassEntry* class_table(size_t* count) {
  *count = sizeof(kClasses) / sizeof(kClasses[0]);
  return kClasses;
}

}  // namespace kz
