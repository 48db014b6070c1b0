#pragma once
// Every test starts as a fresh install would: a new owner of the game's services, with the
// engine cleared and the profile's save files gone. That happens before each test and after
// it, so fixtures reset nothing themselves. A test that needs a second start mid-way calls
// one of these.
namespace rl::test {

// A new process on a new install: the services start again and the save files are removed.
void FreshInstall();
// A new process on the same install: the services start again, the files stay.
void RestartProcess();

}  // namespace rl::test
