#pragma once

// The failure guard the file commands share: a refusal only notifies, any
// other failure notifies and writes the console line with the error.

#include "app/workspace/Notifier.h"

#include <QString>
#include <stdexcept>
#include <string>

namespace brivo::workspace {

class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& text)
        : std::runtime_error(text.toStdString())
    { }
};

void reportFailure(Notifier& notifier, const QString& notification, const std::string& consoleText,
    const std::exception& error);

} // namespace brivo::workspace
