// A typist for the console test under Wine, itself a Windows program: puts the keys of its first
// argument into the console's input, one key press for each UTF-16 unit (CR as Enter), as a user
// types them ahead, then runs the program that its second argument names on the same console and
// exits with its exit status. Wine's console takes the keys that a terminal sends as UTF-8 only
// within the Basic Multilingual Plane; this way a character beyond it reaches the console whole.
//
// With a third argument, a directory that holds a FIFO named "go", the program is started first,
// and the keys are put in once a byte can be read from the FIFO: the moment that the test chooses.
// A file "typed" is made there once they are in the console's input, for the test to see.
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

bool type(const wchar_t* text) {
    std::vector<INPUT_RECORD> keys;
    for (const wchar_t* unit = text; *unit != L'\0'; ++unit) {
        for (const BOOL down : {TRUE, FALSE}) {
            INPUT_RECORD key{};
            key.EventType = KEY_EVENT;
            key.Event.KeyEvent.bKeyDown = down;
            key.Event.KeyEvent.wRepeatCount = 1;
            key.Event.KeyEvent.wVirtualKeyCode = *unit == L'\r' ? VK_RETURN : 0;
            key.Event.KeyEvent.uChar.UnicodeChar = *unit;
            keys.push_back(key);
        }
    }
    DWORD written = 0;
    return WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), keys.data(),
                              static_cast<DWORD>(keys.size()), &written) != 0 &&
           written == keys.size();
}

// Waits until a byte can be read from `directory`'s FIFO "go", types `text`, then makes the file
// "typed" there.
bool type_when_told(const std::wstring& directory, const wchar_t* text) {
    const HANDLE go = CreateFileW((directory + L"\\go").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    if (go == INVALID_HANDLE_VALUE) {
        return false;
    }
    char byte = 0;
    DWORD got = 0;
    const bool told = ReadFile(go, &byte, 1, &got, nullptr) != 0 && got == 1;
    CloseHandle(go);
    if (!told || !type(text)) {
        return false;
    }
    const HANDLE typed = CreateFileW((directory + L"\\typed").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, 0, nullptr);
    if (typed == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(typed);
    return true;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** const arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || (count != 3 && count != 4)) {
        return 125;
    }
    const bool later = count == 4;
    if (!later && !type(arguments[1])) {
        return 124;
    }
    std::wstring command = L"\"" + std::wstring(arguments[2]) + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                       &process) == 0) {
        return 123;
    }
    if (later && !type_when_told(arguments[3], arguments[1])) {
        TerminateProcess(process.hProcess, 122);
        return 122;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    LocalFree(static_cast<void*>(arguments));
    return static_cast<int>(status);
}
