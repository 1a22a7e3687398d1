// The property page of the Fitwell control: its eight sizes as text, read
// from and written to the first selected control by property name. The page
// checks nothing; the control's put rules and the property conversion do.
#pragma once

#include "fitwell/fitwellexport.h"
#include "platform/controlhost/classregistry.h"
#include "platform/controlhost/propertypage.h"

#include <QLabel>
#include <QLineEdit>

namespace zelt {

class FITWELL_EXPORT pageFitwell : public PropertyPage {
    Q_OBJECT

public:
    explicit pageFitwell(QWidget* parent = nullptr);

    void PropertyPage_SelectionChanged() override;
    void PropertyPage_ApplyChanges() override;

    QLineEdit* txtMaximizedTop = nullptr;
    QLineEdit* txtMaximizedLeft = nullptr;
    QLineEdit* txtMaximizedWidth = nullptr;
    QLineEdit* txtMaximizedHeight = nullptr;
    QLineEdit* txtMinTrackWidth = nullptr;
    QLineEdit* txtMinTrackHeight = nullptr;
    QLineEdit* txtMaxTrackWidth = nullptr;
    QLineEdit* txtMaxTrackHeight = nullptr;

    // The box of a property, by its name; nullptr for another name.
    QLineEdit* BoxOf(const char* property) const;

private:
    LiveObjectToken alive_;
};

} // namespace zelt
