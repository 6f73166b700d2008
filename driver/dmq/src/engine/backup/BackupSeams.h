// What device backup and restore ask of the user interface, as small
// interfaces: the console's progress dialog, the device password prompt and
// the report of a failed service. Tests replace each of them; the boxes and
// file dialogs are the prompt interfaces of plx_prompt.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DmqProtocol.h"

// The progress dialog of a running procedure. Its calls are made on the
// thread that runs the procedure, which for a shown dialog is the GUI thread.
class PLX_EXPORT IDmqProgress {
public:
    virtual ~IDmqProgress() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    // The status text and a percentage 0 to 100.
    virtual void SetStatus(const std::string& text, int percent) = 0;
    virtual bool IsCancelled() = 0;
    // Lets the user interface handle its events between steps; false when
    // the console is ending, so the procedure should stop waiting.
    virtual bool Pump() = 0;
};

// The device password for a device's backup or restore, asked of the user;
// nothing when the user cancels. The object browser fills it with its
// device password dialog.
class PLX_EXPORT IDmqPasswordPrompt {
public:
    virtual ~IDmqPasswordPrompt() = default;
    virtual std::optional<std::string> AskDevicePassword(uint32_t device) = 0;
};

// A failed service reported to the user in an error box: the operation
// text (such as "ReadFile"), the status of the call and the device's error.
// The object browser fills it with its own error report.
class PLX_EXPORT IDmqServiceErrors {
public:
    virtual ~IDmqServiceErrors() = default;
    virtual void ReportError(const std::string& operation, PELORIX_STATUS status,
                             const PELORIX_ERROR& error) = 0;
};

// The text of a failed service: the operation, the status and, for an
// error, abort or reject of the device, its reason.
PLX_EXPORT std::string ServiceFailureText(const std::string& operation, PELORIX_STATUS status,
                                          const PELORIX_ERROR& error);
