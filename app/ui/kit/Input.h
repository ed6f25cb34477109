#pragma once

#include <QLineEdit>

namespace brivo::ui::kit {

// A one-line text input, 36 px high.
class Input : public QLineEdit {
    Q_OBJECT
public:
    explicit Input(QWidget* parent = nullptr);

    // Shows the field as invalid (destructive border).
    void setInvalid(bool invalid);
};

} // namespace brivo::ui::kit
