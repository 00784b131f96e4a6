// The dialogs and system services: message box, folders, file and colour prompts, URLs.
#include "editor/IGraphicsWin.h"

#include <cstring>
#include <string>

// Last: the system headers define macros (DrawText among them) that would rename the kit's
// operations in the headers above.
// clang-format off
#include "editor/IGraphicsWinSystem.h"
// clang-format on

namespace
{
// Copies text into the fixed buffer only when all of it fits with its terminator; otherwise the
// buffer becomes empty (a cut path or name would name another file). False when it did not fit.
template <std::size_t N> bool CopyWhole(char (&buffer)[N], const std::string& text)
{
    // The buffer is a valid empty string before the size check, so a refused text still leaves
    // something the callers can test with buffer[0].
    buffer[0] = '\0';
    // The comparison is >= because the terminator needs a byte too: 255 characters fit in a buffer
    // of 256, 256 do not.
    if (text.size() >= N)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// The directory part (up to and including the last '\') of a module's file name, or empty
// when the call fails, the name is empty or cut off at 256 bytes, or has no '\' before its end.
void DirectoryOf(HMODULE module, std::string& out)
{
    out.clear();
    char path[256];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // When the name is too long, the call fills the buffer and returns its full size, so a length
    // of 256 means a cut path, which is dropped.
    if (length == 0 || length >= sizeof path)
        return;
    path[length] = '\0';
    const char* slash = std::strrchr(path, '\\');
    if (slash == nullptr || slash[1] == '\0')
        return;
    // The + 1 keeps the backslash: in "C:\Kit\a.dll" the last one is at index 6, so 7 characters
    // are taken, "C:\Kit\".
    out.assign(path, static_cast<std::size_t>(slash - path + 1));
}

// Puts the prompt in the colour dialog's title bar. With WM_INITDIALOG the system passes the
// CHOOSECOLORA given to ChooseColorA, whose lCustData carries the prompt. Returning 0 leaves each
// message to the dialog's own handling.
UINT_PTR CALLBACK ColourDialogHook(HWND dialog, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG && lParam != 0)
    {
        const auto* choose = reinterpret_cast<const CHOOSECOLORA*>(lParam);
        const auto* prompt = reinterpret_cast<const char*>(choose->lCustData);
        if (prompt != nullptr && prompt[0] != '\0')
            SetWindowTextA(dialog, prompt);
    }
    return 0;
}
} // namespace

// Modal to the host's top-level window rather than to the editor, so it also works with no editor
// window open. The result is the system's button id, such as IDOK or IDYES.
int IGraphicsWin::ShowMessageBox(const char* text, const char* caption, int type)
{
    return MessageBoxA(MainWindow(), text, caption, static_cast<UINT>(type));
}

void IGraphicsWin::HostDirectory(std::string& out)
{
    // A null module stands for the executable of the process, which is the host.
    DirectoryOf(nullptr, out);
}

void IGraphicsWin::ModuleDirectory(std::string& out)
{
    // Depends on the module instance having been set; with a null one this would give the host's
    // folder instead.
    DirectoryOf(static_cast<HMODULE>(ModuleInstance()), out);
}

void IGraphicsWin::DesktopDirectory(std::string& out)
{
    char path[MAX_PATH] = {};
    out.clear();
    if (SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE))
    {
        path[MAX_PATH - 1] = '\0';
        out = path;
    }
}

void IGraphicsWin::LocalAppDataDirectory(std::string& out)
{
    char path[MAX_PATH] = {};
    out.clear();
    // SHGFP_TYPE_CURRENT asks for the folder's present place, which matters when the user has
    // moved it from the default.
    if (SUCCEEDED(
            SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
    {
        path[MAX_PATH - 1] = '\0';
        out = path;
    }
}

int IGraphicsWin::FileFilter(const char* extensions, char (&filter)[kFilterBytes],
                             char (&defaultExtension)[kExtensionBytes])
{
    // The zeros written here later serve as the filter's closing zero, and with no masks they
    // leave both buffers as empty strings.
    std::memset(filter, 0, sizeof filter);
    std::memset(defaultExtension, 0, sizeof defaultExtension);
    std::string masks;
    int count = 0;
    const char* p = extensions != nullptr ? extensions : "";
    while (*p != '\0')
    {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end != '\0' && *end != ' ')
            ++end;
        // Only reached with an empty word when trailing spaces, or nothing but spaces, were left.
        if (end == p)
            break;
        const std::string extension(p, end);
        // The longer list is built on the side and replaces masks only once it is known to fit, so
        // a mask is never cut in half.
        std::string joined = masks;
        if (!joined.empty())
            joined += ';';
        // For "wav aif" the list grows from "*.wav" to "*.wav;*.aif". Those 11 characters need 2 *
        // 12 + 1 = 25 bytes; the longest list that fits has 126. The first mask that doesn't fit
        // ends the loop, so shorter ones after it are left out as well.
        joined += "*." + extension;
        // Description and pattern, each with its terminator, and the closing zero.
        if (2 * (joined.size() + 1) + 1 > sizeof filter)
            break;
        if (count == 0 && extension.size() < sizeof defaultExtension)
            std::memcpy(defaultExtension, extension.c_str(), extension.size() + 1);
        masks = joined;
        ++count;
        p = end;
    }
    if (count > 0)
    {
        std::memcpy(filter, masks.c_str(), masks.size() + 1);
        std::memcpy(filter + masks.size() + 1, masks.c_str(), masks.size() + 1);
    }
    return count;
}

// Both strings go in and come out: fileName is the suggested name and becomes the chosen path, or
// empty when nothing was chosen; directory is where the dialog starts and becomes the chosen
// file's folder, so passing it again reopens there. An empty directory is replaced by the desktop
// even if the user then cancels.
void IGraphicsWin::PromptForFile(std::string& fileName, int action, std::string& directory,
                                 const char* extensions)
{
    if (window == nullptr)
    {
        fileName.clear();
        return;
    }
    char file[256];
    CopyWhole(file, fileName);
    if (directory.empty())
        DesktopDirectory(directory);
    char folder[256];
    CopyWhole(folder, directory);
    char filter[kFilterBytes];
    char defaultExtension[kExtensionBytes];
    const bool filtered = FileFilter(extensions, filter, defaultExtension) > 0;

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file - 1;
    dialog.lpstrInitialDir = folder[0] != '\0' ? folder : nullptr;
    if (filtered)
    {
        dialog.lpstrFilter = filter;
        // The system appends this extension when the user types a name without one.
        dialog.lpstrDefExt = defaultExtension[0] != '\0' ? defaultExtension : nullptr;
    }
    BOOL chosen = FALSE;
    if (action == 1)
    {
        // Saving may name a new file but asks before replacing an existing one; opening accepts
        // existing files only.
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
        chosen = GetSaveFileNameA(&dialog);
    }
    else
    {
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        chosen = GetOpenFileNameA(&dialog);
    }
    if (!chosen)
    {
        fileName.clear();
        return;
    }
    file[sizeof file - 1] = '\0';
    char drive[_MAX_DRIVE];
    char dir[_MAX_DIR];
    // Name and extension are skipped by passing null with size 0. "C:\Songs\a.wav" gives "C:" and
    // "\Songs\", joined to "C:\Songs\". If the split fails, directory keeps its old value.
    if (_splitpath_s(file, drive, sizeof drive, dir, sizeof dir, nullptr, 0, nullptr, 0) == 0)
        directory = std::string(drive) + dir;
    fileName = file;
}

bool IGraphicsWin::PromptForColor(IColorArgb& colour, const char* prompt)
{
    if (window == nullptr)
        return false;
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = window;
    choose.rgbResult = ColourRef(colour);
    // The dialog writes the user's custom colours back into this member, so they are there again
    // at the next prompt.
    choose.lpCustColors = customColours;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_SOLIDCOLOR | CC_ANYCOLOR;
    choose.lCustData = reinterpret_cast<LPARAM>(prompt);
    choose.lpfnHook = &ColourDialogHook;
    if (!ChooseColorA(&choose))
        return false;
    // Only the three colour channels are replaced; alpha keeps the caller's value, and a cancelled
    // dialog changes nothing.
    colour.r = GetRValue(choose.rgbResult);
    colour.g = GetGValue(choose.rgbResult);
    colour.b = GetBValue(choose.rgbResult);
    return true;
}

// True only when the system accepted the address. A null confirmText skips the question, and a
// user who declines gets false without the error message.
bool IGraphicsWin::OpenUrl(const char* url, const char* caption, const char* confirmText,
                           const char* errorText)
{
    if (url == nullptr)
        return false;
    if (confirmText != nullptr && MessageBoxA(window, confirmText, caption, MB_YESNO) != IDYES)
        return false;
    DWORD state = 0;
    // ShellExecuteA reports success as a value above 32; smaller ones are error codes.
    if (InternetGetConnectedState(&state, 0) &&
        reinterpret_cast<INT_PTR>(
            ShellExecuteA(window, "open", url, nullptr, nullptr, SW_SHOWNORMAL)) > 32)
        return true;
    if (errorText != nullptr)
        MessageBoxA(window, errorText, caption, MB_OK);
    return false;
}
