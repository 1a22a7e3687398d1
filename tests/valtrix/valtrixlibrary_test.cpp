/*
 * Exercises the control's two outer faces: saving to and loading from a property bag, and the
 * shared library with its entry points, about box and drag and drop. Both suite names are aliases
 * of one fixture, so each test starts under the full stop locale. The persistence tests pass a bag
 * between WriteProperties and ReadProperties and check keys, value types and resulting state. The
 * library tests go from registration through a class factory to a live control, then drive the
 * dialog and the drop target with events sent directly.
 */
#include "valtrixbox.h"

#include "platform/controlhost/classregistry.h"
#include "platform/controlhost/controldrag.h"
#include "valtrix/formabout.h"

#include <QDropEvent>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QTimer>

namespace zelt {
namespace {

using ValtrixPersistence = ValtrixBoxTest;
using ValtrixLibrary = ValtrixBoxTest;

// Keeps the order of writing and any repeated key, so comparing the result checks the sequence
// too, including the doubled MaxLength.
std::vector<QString> Keys(const PropertyBag& bag)
{
    std::vector<QString> keys;
    for (const PropertyBag::Entry& e : bag.Entries()) keys.push_back(e.Key);
    return keys;
}

TEST_F(ValtrixPersistence, ANewHexByteBoxWritesOnlyWhatDiffersFromTheDefaults)
{
    // NewBox initialises first and sets the kind afterwards, so the kind's own defaults replace
    // the general ones. For HexByte the maximum becomes 255 instead of 100 and the length 2
    // instead of 0, which is why those keys are written.
    auto box = NewBox(HexByte);
    PropertyBag bag;
    box->WriteProperties(bag);
    EXPECT_EQ(Keys(bag), (std::vector<QString>{"NumType", "NumFormat", "NumMax", "MaxLength", "MaxLength",
                                               "NumIncUpDn", "NumIncPageUpDn", "Font", "Text"}));
    // Entries are read by position from here on, in the order just checked; index 7, the font, is
    // left out.
    const auto& e = bag.Entries();
    EXPECT_EQ(e[0].Value.typeId(), QMetaType::Short);
    EXPECT_EQ(e[0].Value.toInt(), HexByte);
    EXPECT_EQ(e[1].Value.toString(), "00");
    EXPECT_EQ(e[2].Value.toDouble(), 255);
    EXPECT_EQ(e[3].Value.typeId(), QMetaType::Short); // the settings' 16-bit length first
    EXPECT_EQ(e[4].Value.typeId(), QMetaType::Int);   // then the box's own
    EXPECT_EQ(e[3].Value.toInt(), 2);
    EXPECT_EQ(e[4].Value.toInt(), 2);
    EXPECT_EQ(e[5].Value.toDouble(), 1);
    EXPECT_EQ(e[6].Value.toDouble(), 16);
    EXPECT_EQ(e[8].Value.toString(), "00");

    // A box whose every property is at its default (and whose font is the
    // container's) stores no key of its own.
    Valtrix plain;
    plain.SetSite(&site);
    plain.InitProperties();
    plain.SetFont(site.AmbientFont());
    PropertyBag empty;
    plain.WriteProperties(empty);
    EXPECT_TRUE(empty.Entries().empty());
}

TEST_F(ValtrixPersistence, LoadingTakesTheStoredSettingsAsTheyAre)
{
    // Only the container's extent: the settings of a new box.
    PropertyBag extentOnly;
    extentOnly.Append("_extentx", 2000);
    extentOnly.Append("_extenty", 503);
    Valtrix fresh;
    fresh.ReadProperties(extentOnly);
    EXPECT_EQ(fresh.NumType(), UserDecimal);
    EXPECT_EQ(fresh.NumFormat(), "0");
    EXPECT_EQ(fresh.NumMin(), 0);
    EXPECT_EQ(fresh.NumMax(), 100);
    EXPECT_EQ(fresh.MaxLength(), 0);
    EXPECT_EQ(fresh.NumIncUpDn() + fresh.NumIncPageUpDn() + fresh.NumIncCtrlUpDn() + fresh.NumIncCtrlPageUpDn(), 0);
    EXPECT_EQ(Shown(fresh), "");

    // Lower-case keys as the windows store them; no kind defaults are applied,
    // and the text is checked, not formatted.
    PropertyBag stored;
    stored.Append("maxlength", QVariant::fromValue<short>(3));
    stored.Append("maxlength", 3);
    stored.Append("nummax", 255.0);
    stored.Append("numtype", QVariant::fromValue<short>(DecimalByte));
    // Four characters against a length of 3, with a letter that is no decimal digit. The box shows
    // "12", while Settings() keeps the string exactly as stored.
    stored.Append("text", "12a5");
    Valtrix box;
    box.ReadProperties(stored);
    EXPECT_EQ(box.NumType(), DecimalByte);
    EXPECT_EQ(box.NumMax(), 255);
    EXPECT_EQ(box.MaxLength(), 3);
    EXPECT_EQ(Shown(box), "12");
    EXPECT_EQ(box.Settings().Text, "12a5");

    // A value that does not convert is skipped.
    PropertyBag odd;
    // "abc" is no number, so NumMin stays at its default 0. The other two are strings as well, but
    // they convert, to 250 and to true.
    odd.Append("NumMin", "abc");
    odd.Append("NumMax", "250");
    odd.Append("Locked", "True");
    Valtrix skipped;
    skipped.ReadProperties(odd);
    EXPECT_EQ(skipped.NumMin(), 0);
    EXPECT_EQ(skipped.NumMax(), 250);
    EXPECT_TRUE(skipped.Locked());
}

TEST_F(ValtrixPersistence, StoredTextsFollowTheLoadingLocale)
{
    // One bag, written with full stops, is loaded under both locales. Only the separator in format
    // and text may change: "100,000000" and "100.000000" both mean 100e6, as the value is a
    // million times the number shown.
    PropertyBag stored;
    stored.Append("NumType", QVariant::fromValue<short>(RadioFrequency));
    stored.Append("NumFormat", "0.000000");
    stored.Append("Text", "100.000000");
    for (auto [reader, format, text] : {std::tuple{LocaleInfoReader{CommaLocale}, "0,000000", "100,000000"},
                                        std::tuple{LocaleInfoReader{FullStopLocale}, "0.000000", "100.000000"}}) {
        // No InitProperties call follows, so ReadProperties itself has to pick up the new
        // separator.
        SetSystemLocaleReader(reader);
        Valtrix box;
        box.ReadProperties(stored);
        EXPECT_EQ(box.NumFormat(), format);
        EXPECT_EQ(Shown(box), text);
        EXPECT_EQ(box.NumVal(), 100e6);
    }
}

TEST_F(ValtrixPersistence, SaveAndLoadGiveTheSameBox)
{
    auto box = NewBox(IPAddress);
    // Each part of the address is one byte, the first the highest: 192 * 2^24 + 168 * 2^16 + 0 *
    // 2^8 + 1 is 192.168.0.1. The sum exceeds a signed 32-bit integer, so the factors are doubles.
    box->SetNumVal(192 * 16777216.0 + 168 * 65536.0 + 1);
    box->SetLocked(true);
    box->SetBackColor(0x00FF0000);
    box->SetAlignment(2);
    PropertyBag bag;
    box->WriteProperties(bag);
    // The copy is never given a kind directly; its type, length of 15 and step of 16777216 must
    // all come through the bag.
    Valtrix copy;
    copy.SetSite(&site);
    copy.ReadProperties(bag);
    EXPECT_EQ(Shown(copy), "192.168.0.1");
    EXPECT_EQ(copy.NumType(), IPAddress);
    EXPECT_EQ(copy.MaxLength(), 15);
    EXPECT_EQ(copy.NumIncCtrlPageUpDn(), 16777216);
    EXPECT_TRUE(copy.Locked());
    EXPECT_EQ(copy.BackColor(), 0x00FF0000u);
    EXPECT_EQ(copy.Alignment(), 2);
    EXPECT_EQ(copy.Font(), box->Font());
    PropertyBag again;
    copy.WriteProperties(again);
    EXPECT_EQ(Keys(again), Keys(bag));
}

TEST_F(ValtrixLibrary, EntryPointsRegisterCreateCountAndUnregister)
{
    QLibrary library(QCoreApplication::applicationDirPath() + "/libvaltrix.so");
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using Plain = int32_t (*)();
    using GetClassObject = int32_t (*)(const char*, void**);
    // The casts are unchecked, so the two aliases above must match the exported signatures. A name
    // that does not resolve gives null, which the assertion below catches before any call.
    auto registerServer = reinterpret_cast<Plain>(library.resolve("DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<Plain>(library.resolve("DllUnregisterServer"));
    auto getClassObject = reinterpret_cast<GetClassObject>(library.resolve("DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<Plain>(library.resolve("DllCanUnloadNow"));
    ASSERT_TRUE(registerServer && unregisterServer && getClassObject && canUnloadNow);

    EXPECT_EQ(registerServer(), kHostOk);
    const auto record = ClassRegistry::Instance().FindByProgId("valtrixcontrol.valtrix");
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->IsControl);
    EXPECT_NE(record->Library.find("libvaltrix.so"), std::string::npos);

    // Starts as null so that the refused class can be seen to leave it untouched.
    void* object = nullptr;
    EXPECT_EQ(getClassObject("{00000000-0000-0000-0000-000000000000}", &object), kHostClassNotAvailable);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(getClassObject(record->ClassId.c_str(), nullptr), kHostInvalidArgument);
    ASSERT_EQ(getClassObject(record->ClassId.c_str(), &object), kHostOk);
    auto* factory = static_cast<ClassFactory*>(object);

    // kHostOk means the library may be unloaded. The factory alone does not prevent that, but a
    // living control or a server lock does, and each must be given back before the answer returns
    // to kHostOk.
    EXPECT_EQ(canUnloadNow(), kHostOk);
    QWidget* control = factory->CreateInstance(nullptr);
    ASSERT_NE(qobject_cast<Valtrix*>(control), nullptr);
    EXPECT_EQ(canUnloadNow(), kHostFalse);
    delete control;
    EXPECT_EQ(canUnloadNow(), kHostOk);
    factory->LockServer(true);
    EXPECT_EQ(canUnloadNow(), kHostFalse);
    factory->LockServer(false);
    EXPECT_EQ(canUnloadNow(), kHostOk);

    EXPECT_EQ(unregisterServer(), kHostOk);
    // The record is a copy held by the test, so its class id can still be used once the
    // registration is gone.
    EXPECT_FALSE(ClassRegistry::Instance().FindByClassId(record->ClassId).has_value());
}

TEST_F(ValtrixLibrary, AboutBoxShowsTheVersionWithTheLocaleSeparator)
{
    // Minor and revision are padded to at least two digits, so 5 becomes "05", while 123 stays
    // whole.
    EXPECT_EQ(RevisionText(2, 5, 7, "."), "Revision 2.05.07");
    EXPECT_EQ(RevisionText(1, 123, 0, ","), "Revision 1,123,00");

    SetSystemLocaleReader(CommaLocale);
    Valtrix box;
    box.InitProperties();
    const ValtrixVersionInfo& version = ValtrixVersion();
    // The box closes itself once shown; ShowAboutBox returns only then.
    QString revision, partNumber, title;
    bool closed = false;
    // Queued before the dialog opens, this runs inside the dialog's own event loop. The texts are
    // copied out there for checking after it closes; ASSERT_NE leaves only the lambda, not the
    // test.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<formAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->loaded);
        revision = about->labelRevision->text();
        partNumber = about->labelPartNumber->text();
        title = about->windowTitle();
        closed = true;
        about->buttonOk->click();
    });
    box.ShowAboutBox();
    EXPECT_TRUE(closed);
    EXPECT_EQ(revision.toStdString(), RevisionText(version.Major, version.Minor, version.Revision, ","));
    EXPECT_EQ(partNumber.toStdString(), version.Comments);
    EXPECT_EQ(title.toStdString(), version.ProductName);

    // Esc closes it as well. The logo is the library's own picture.
    formAbout about;
    EXPECT_FALSE(about.imageOstrel->pixmap().isNull());
    // Shown without its own event loop, so the test goes on and can send the key itself.
    about.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&about, &escape);
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(about.loaded);
}

TEST_F(ValtrixLibrary, ADroppedBoxCopiesItsTextIntoTheTarget)
{
    auto source = NewBox(RadioFrequency);
    // The source shows this as megahertz with decimals, 433.925000. The target ends up with 433
    // and not 433925000, so the text is what travels, not the value.
    source->SetNumVal(433925000);
    auto target = NewBox(DecimalInteger);
    BoxDropTarget::Install(target.get());
    // The test owns the data, which must outlive both events because they keep only a pointer to
    // it.
    std::unique_ptr<QMimeData> data(BoxDragData(source.get()));

    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.get(), &drop);
    EXPECT_EQ(Shown(*target), "433"); // formatted by the target's own kind

    // "5" would be a valid integer for the target, so the refusal depends on where the data comes
    // from, not on its content.
    QMimeData foreign;
    foreign.setText("5");
    QDragEnterEvent other(QPoint(1, 1), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    // Clears the flag beforehand, so that only the target's handling could set it.
    other.ignore();
    QCoreApplication::sendEvent(target.get(), &other);
    EXPECT_FALSE(other.isAccepted());
}

} // namespace
} // namespace zelt
