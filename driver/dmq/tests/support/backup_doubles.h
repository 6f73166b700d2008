// Recording stand-ins for the progress dialog and the service error report
// of the device procedures.
#pragma once

#include <string>
#include <vector>

#include "BackupSeams.h"

struct RecordingProgress : IDmqProgress {
    std::vector<std::string> captions;
    std::vector<std::pair<std::string, int>> statuses;
    bool cancelled = false;

    void SetCaption(const std::string& caption) override { captions.push_back(caption); }
    void SetStatus(const std::string& text, int percent) override {
        statuses.emplace_back(text, percent);
    }
    bool IsCancelled() override { return cancelled; }
    bool Pump() override { return true; }
};

struct RecordingErrors : IDmqServiceErrors {
    std::vector<std::string> operations;

    void ReportError(const std::string& operation, PELORIX_STATUS, const PELORIX_ERROR&) override {
        operations.push_back(operation);
    }
};
