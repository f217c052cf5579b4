#pragma once
#include <functional>

// Runs work on a thread of its own while the window thread goes on answering: the file system
// calls of thousands of inputs would keep the windows from answering for longer than a user
// waits. Work that is not done at once runs with every window disabled (no click can change what
// it reads or writes) and the toolkit's events served, the log's lines among them. Where no
// thread starts, the work runs right here. Returns once the work is done; what it throws on its
// thread is thrown again here. Window thread only.
void SrcRunAnswering(const std::function<void()>& work);

// Runs on the work's thread before the work; empty in the program. Tests put a wait in place to
// make work slow.
std::function<void()>& SrcRunAnsweringPrelude();
