/*
 * Stands in for the application's command client, and is installed through orbimenu::SetApp for as
 * long as it lives. Each execCommand call appends the command and the application name, then
 * returns the next scripted answer from the front of answers, or 0 once the script is used up.
 */
#pragma once
// The application object's command client, recording each request and answering from a script.

#include "menus/seams/Application.h"

#include <deque>
#include <string>
#include <vector>

namespace relay_test {

class RecordingApp : public orbimenu::Application {
public:
    RecordingApp() { orbimenu::SetApp(this); }
    ~RecordingApp() override { orbimenu::SetApp(nullptr); }
    int execCommand(const std::string& applicationName, const std::string& commandText) override
    {
        requests.push_back(commandText);
        applications.push_back(applicationName);
        if (answers.empty())
            return 0;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> requests;
    std::vector<std::string> applications;
    // Consumed front first, one answer per request, including requests the test does not look at.
    std::deque<int> answers;
};

}
