#pragma once
// The dialog's window as the session's tests stand it in: it records what
// the session asks of it, answers the folder browser from queued choices,
// and runs the test's own steps where the real window would let input in.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/DialogWindow.h"

using namespace harvola;

struct RecordingWindow : DialogWindow {
    void SetBigIcon() override { ++bigIcons; }
    std::optional<std::string> ChooseGameFolder() override {
        ++folderRequests;
        if (chooseGameFolder) return chooseGameFolder();
        std::optional<std::string> answer = folderAnswers.empty() ? std::nullopt : folderAnswers.front();
        if (!folderAnswers.empty()) folderAnswers.erase(folderAnswers.begin());
        return answer;
    }
    void AnswerDuringAction() override {
        ++repaints;
        if (duringRepaint) duringRepaint();
    }
    void ReleaseHeldInput() override {
        ++releases;
        if (onRelease) onRelease();
    }
    void ShowProgress(const ConversionProgress& progress) override {
        progressShown.push_back(progress);
        if (duringProgress) duringProgress(progress);
    }
    void HideProgress() override { ++progressHidden; }
    void CloseDialog(int result) override { closes.push_back(result); }

    int bigIcons = 0;
    size_t repaints = 0;
    int releases = 0;
    std::vector<ConversionProgress> progressShown;
    int progressHidden = 0;
    int folderRequests = 0;
    std::vector<int> closes;
    // The browser's answers in order; none left, or nullopt, is a cancel.
    std::vector<std::optional<std::string>> folderAnswers;
    // When set, the browser instead.
    std::function<std::optional<std::string>()> chooseGameFolder;
    // Input the user gives after a track of a build, while the progress
    // view shows, and when the held input is released.
    std::function<void()> duringRepaint;
    std::function<void(const ConversionProgress&)> duringProgress;
    std::function<void()> onRelease;
};
