// The lock an editor keeps beside the map it edits, MAP.lock: which process
// holds it (its id, the boot it runs in and its start time, so that an id
// used again by another process, or after a reboot, is not taken for it) and
// since when. A second editor on the map reads it and can tell the author
// who edits the map; a lock whose process is gone is stale, and taken over.
//
// The file is text, one "name value" a line under a first line naming it.
#pragma once

#include <cstdint>
#include <string>

struct LockOwner {
    long pid = 0;
    std::string boot;        // /proc/sys/kernel/random/boot_id
    std::uint64_t start = 0; // the process's start, clock ticks after boot (/proc/PID/stat)
    std::int64_t since = 0;  // when it took the lock, seconds since 1970
};

// This process, taking a lock now.
LockOwner this_process();

std::string lock_path(const std::string& map);
std::string lock_text(const LockOwner& owner);
// False when `text` is no lock of this editor's.
bool read_lock_text(const std::string& text, LockOwner& owner);

// The process is still running: the same boot, the same id, started at the
// same time.
bool lock_alive(const LockOwner& owner);

struct LockTaken {
    enum class Kind {
        Taken,     // there was none, or it was ours: it is ours now
        TakenOver, // a stale one (or one that is no lock) was replaced: `owner` held it
        Held,      // another running process holds it: `owner`
        Failed,    // it cannot be written: `reason`
    };
    Kind kind = Kind::Taken;
    LockOwner owner;
    std::string reason;
};

// Takes the lock at `path` for `me`, unless another running process holds it.
LockTaken take_lock(const std::string& path, const LockOwner& me);

// Removes the lock at `path` when `me` holds it.
void release_lock(const std::string& path, const LockOwner& me);
