#pragma once
// Changes a store took but could not write yet: its file could not be read (it is not written over
// then), or the device identifier they are sealed under is not on the disk. The store writes them
// itself as soon as it can: at its next read or change once the file reads, when the identifier is
// kept, and at the latest when the program ends. Each store that holds changes is told here how to
// write them, so that the end of the run, whichever way it comes, writes every store's.
#include <functional>
#include <string>

namespace foundation::held {

// `store` (its address: one entry a store) holds changes; `write` writes them if it can now and
// answers true once it holds none. `what` names the store in the log. Main thread.
void hold(const void* store, std::string what, std::function<bool()> write);
// The store holds nothing any more (written, forgotten, or the store is gone).
void release(const void* store);
bool anyHeld();
// Every store that holds changes writes them if it can now.
void writeAll();
// The program ends: writeAll, then the writer thread's queue to the disk; one log line for each
// store whose changes could still not be written (they are lost: its file stays as it was).
void finishRun();

}  // namespace foundation::held
