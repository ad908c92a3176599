// Runs of the real viewer on a map: a child process started in a scratch
// folder laid out as the viewer reads its files (files/viewer_folder.h), and
// the folder removed once it ends.
#pragma once

#include "files/viewer_folder.h"

#include <string>

// One run of the real viewer on a map: a scratch folder under $TMPDIR (or
// /tmp) holding map.txt (the given text), the data files (copied) and an
// empty build/, where the viewer starts. The folder is removed when the run
// ends; nothing else is written.
class ViewerRun {
  public:
    ViewerRun() = default;
    ~ViewerRun(); // ends a viewer still running (SIGTERM), then cleans up
    ViewerRun(const ViewerRun&) = delete;
    ViewerRun& operator=(const ViewerRun&) = delete;

    // Lays the folder out and starts `viewer` there. False with the reason
    // (and nothing left behind) when the folder cannot be made or the viewer
    // cannot be started.
    bool start(const std::string& viewer, const std::string& mapText, const ViewerData& data,
               std::string& error);
    bool running() const { return pid_ > 0; }
    int pid() const { return pid_; }
    const std::string& folder() const { return folder_; }

    // Whether the viewer has ended, without waiting; once it has, the folder
    // is gone and `status` is its exit status (128 + N for a signal N).
    bool finished(int& status);
    // Waits for the viewer to end; its exit status as above.
    int wait();

  private:
    void removeFolder();
    int pid_ = -1;
    std::string folder_;
};
