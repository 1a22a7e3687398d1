// Property pages and the frame that shows them, in place of a design
// environment's property-page hosting. A page edits the first of the selected
// controls, reading and writing its properties by name; the frame tells it the
// selection, asks it to apply, and offers Apply while the page is changed.
//
// Header-only; the page base has default visibility so that a page created by
// either control library is the same type to the frame.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <vector>

namespace zelt {

class __attribute__((visibility("default"))) PropertyPage : public QWidget {
public:
    using QWidget::QWidget;

    QString Caption;
    std::vector<QPointer<QObject>> SelectedControls;

    // Item i of the selection, or nullptr (every read and write on it then fails).
    QObject* SelectedControl(size_t i) const { return i < SelectedControls.size() ? SelectedControls[i].data() : nullptr; }

    bool Changed() const { return changed_; }
    void SetChanged(bool changed)
    {
        changed_ = changed;
        if (changedListener_) changedListener_(changed);
    }
    void OnChangedFlag(std::function<void(bool)> listener) { changedListener_ = std::move(listener); }

    // The frame's two events.
    virtual void PropertyPage_SelectionChanged() = 0;
    virtual void PropertyPage_ApplyChanges() = 0;

private:
    bool changed_ = false;
    std::function<void(bool)> changedListener_;
};

// The frame: the pages under their captions, with OK, Cancel and Apply.
class PropertyPageFrame : public QDialog {
public:
    explicit PropertyPageFrame(std::vector<PropertyPage*> pages, QWidget* parent = nullptr)
        : QDialog(parent), pages_(std::move(pages))
    {
        setWindowTitle(QStringLiteral("Property Pages"));
        auto* tabs = new QTabWidget(this);
        buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
        for (PropertyPage* page : pages_) {
            tabs->addTab(page, page->Caption);
            page->OnChangedFlag([this](bool) { UpdateApply(); });
        }
        connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
            Apply();
            accept();
        });
        connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(ApplyButton(), &QPushButton::clicked, this, [this] { Apply(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(tabs);
        layout->addWidget(buttons_);
        UpdateApply();
    }

    // Tells every page the new selection.
    void SetSelection(const std::vector<QObject*>& controls)
    {
        for (PropertyPage* page : pages_) {
            page->SelectedControls.assign(controls.begin(), controls.end());
            page->PropertyPage_SelectionChanged();
        }
        UpdateApply();
    }

    // Applies every changed page and clears its flag.
    void Apply()
    {
        for (PropertyPage* page : pages_) {
            if (!page->Changed()) continue;
            page->PropertyPage_ApplyChanges();
            page->SetChanged(false);
        }
    }

    QPushButton* ApplyButton() const { return buttons_->button(QDialogButtonBox::Apply); }

private:
    void UpdateApply()
    {
        bool changed = false;
        for (PropertyPage* page : pages_) changed = changed || page->Changed();
        ApplyButton()->setEnabled(changed);
    }

    std::vector<PropertyPage*> pages_;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace zelt
