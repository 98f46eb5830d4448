// A typist for the console test under Wine, itself a Windows program: puts the keys of its first
// argument into the console's input, one key press for each UTF-16 unit (CR as Enter), as a user
// types them ahead, then runs the program that its second argument names on the same console and
// exits with its exit status. Wine's console takes the keys that a terminal sends as UTF-8 only
// within the Basic Multilingual Plane; this way a character beyond it reaches the console whole.
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>
#include <vector>

int main() {
    int count = 0;
    wchar_t** const arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3) {
        return 125;
    }
    std::vector<INPUT_RECORD> keys;
    for (const wchar_t* unit = arguments[1]; *unit != L'\0'; ++unit) {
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
    if (WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), keys.data(),
                           static_cast<DWORD>(keys.size()), &written) == 0 ||
        written != keys.size()) {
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
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    LocalFree(static_cast<void*>(arguments));
    return static_cast<int>(status);
}
