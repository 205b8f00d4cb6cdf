#pragma once

// A window that stays: Explorer starts a console program (files dropped on
// it, a double click) in a console window of its own, which closes as the
// program ends, before its report can be read. Where the program's console
// is its own and the user reads and types there, it asks for a key before
// it ends; run from cmd, PowerShell, a script or with redirection, never.

namespace tunepeek {

// The line written on standard error before the wait.
inline constexpr char console_wait_prompt[] = "tunepeek: press a key to close this window";

// Whether the program waits for a key before it ends: when no other process
// is attached to its console (`console_processes`, what GetConsoleProcessList
// counts, is 1: a shell that started it would be there too; 0 where it
// has no console or the count failed) and its standard input and standard
// output are that console, not a file, a pipe or NUL.
constexpr bool waits_for_a_key(unsigned long console_processes, bool input_is_console, bool output_is_console) {
    return console_processes == 1 && input_is_console && output_is_console;
}

// From the program's start (a static object of console_wait.cpp, linked
// into tunepeek.exe): at its end, after main returns or exit() (the fatal
// error), whatever the status, writes the prompt on standard error and
// waits for a key where waits_for_a_key says so; not where the prompt
// cannot be written.
void wait_for_a_key_at_exit();

}  // namespace tunepeek
