// The writer lock of a tariff store: one writer at a time.
//
// A run that writes a store holds an exclusive record lock (fcntl) on the lock file KORVA.LCK in
// the store's directory for as long as it writes. The lock is taken without waiting: a second
// writer is refused at once, with the name of the one that holds it. Record locks hold across
// machines on network file systems too, and the system drops them when the holder ends, however
// it ends, so a crashed run never leaves a store locked.
//
// The lock is an open file description lock (F_OFD_SETLK): unlike a classic process lock it also
// shuts out a second lock taken in the same process (two windows of the desktop writing one
// store), and closing some other descriptor of the file does not drop it. Where the system lacks
// such locks the classic F_SETLK lock is taken instead.
//
// The lock file holds one line naming its holder: process id, host name and the local time the
// lock was taken. It is created when missing (never through a symbolic link: a link or any file
// that is not a regular file is refused) and stays in place after the lock is given up, since
// removing it would let a writer that opened it meanwhile lock a file nobody else finds. Readers
// take no lock.
#pragma once

#include <string>

#include "platform/Errors.h"

namespace korva {

class DosFs;

// Another writer holds the store's lock.
class EStoreBusy : public EKorvaError {
 public:
  EStoreBusy(const std::string& store, const std::string& holder)
      : EKorvaError("The store " + store + " is busy: " + holder), store_(store), holder_(holder) {}
  const std::string& Store() const { return store_; }    // the store's directory text
  const std::string& Holder() const { return holder_; }  // who holds its lock, and since when

 private:
  std::string store_;
  std::string holder_;
};

class StoreLock {
 public:
  static constexpr const char* kFileName = "KORVA.LCK";

  // Locks the store in the directory dirText (a path text; "" is the working directory) and
  // writes the holder line into its lock file. Throws EStoreBusy when another writer holds the
  // lock, EInOutError when the lock file cannot be created or opened, is not a regular file, or
  // the file system refuses record locks.
  StoreLock(DosFs& fs, const std::string& dirText);
  // Gives the lock up: the holder line is emptied and the file closed (it stays in place).
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // The directory text the lock was taken for, as given.
  const std::string& Directory() const { return dirText_; }
  // The holder line this lock wrote: "process <pid> on <host> since <yyyy-mm-dd hh:mm:ss>".
  const std::string& Holder() const { return holder_; }

  // The holder line of this process for a lock taken now.
  static std::string HolderNow();

 private:
  std::string dirText_;  // directory text, as given
  std::string holder_;   // the line written into the lock file
  int fd_ = -1;          // the open lock file, holding the lock
};

}  // namespace korva
