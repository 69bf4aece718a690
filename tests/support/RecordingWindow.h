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
    void RepaintNow() override {
        ++repaints;
        if (duringRepaint) duringRepaint();
    }
    void DeliverQueuedInput() override {
        ++deliveries;
        if (duringDelivery) duringDelivery();
    }
    void CloseDialog(int result) override { closes.push_back(result); }

    int bigIcons = 0;
    size_t repaints = 0;
    int deliveries = 0;
    int folderRequests = 0;
    std::vector<int> closes;
    // The browser's answers in order; none left, or nullopt, is a cancel.
    std::vector<std::optional<std::string>> folderAnswers;
    // When set, the browser instead.
    std::function<std::optional<std::string>()> chooseGameFolder;
    // Input the user gives after a track of a build, and before a box shown
    // during an action.
    std::function<void()> duringRepaint;
    std::function<void()> duringDelivery;
};
