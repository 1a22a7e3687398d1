// The port settings window against the two port objects on fake comm
// controls, and the menu's port swap.
#include "core/appmodes.h"
#include "comm/classcomm.h"
#include "shell/formportsettings.h"
#include "shell/swapports.h"
#include "startupfixture.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace zelt {
namespace {

// A child window that counts the calls of its Form_Activate.
class ActivationCounter : public ChildForm {
public:
    // Counts instead of setting a flag, because showing the window may activate it too; the swap
    // test compares with the count taken just before.
    void Form_Activate() override { ++activations; }
    int activations = 0;
};

// The tests look at two levels: PrimaryPort() and SecondaryPort() are the port objects whose
// members the window edits, while primary and secondary are the fake controls below them that
// record what was set.
class PortSettings : public test::StartedProgram {
protected:
    void AddTestWindows(WindowCatalog& catalog) override
    {
        // Used by the swap test, which needs an active child window other than the settings window
        // itself.
        catalog.Add("formTestActive", "", [] { return std::make_unique<ActivationCounter>(); });
    }

    // The program started in the mode, the primary port forced open, the
    // secondary closed; both ports with known members.
    void StartIn(const std::string& commandLine)
    {
        Start(commandLine);
        // The members are written after Start, when the primary port is already open, and do not
        // reopen it. The two ports differ in each member set here, so a value that lands on the
        // wrong port shows up.
        SetPort(PrimaryPort(), 1, 9600, 8, "n", 1, false, 1);
        SetPort(SecondaryPort(), 3, 19200, 7, "E", 2, true, 3);
        ASSERT_TRUE(PrimaryPort().comPortOpen);
        ASSERT_FALSE(SecondaryPort().comPortOpen);
    }

    static void SetPort(classComm& port, int16_t number, int32_t baud, int16_t dataBits, const char* parity,
                        int16_t stopBits, bool dtr, int32_t mode)
    {
        port.portNumber = number;
        port.baudRate = baud;
        port.dataBits = dataBits;
        port.parityStr = parity;
        port.stopBits = stopBits;
        port.dtrEnabled = dtr;
        port.txModeValue = mode;
    }

    formPortSettings* Open()
    {
        main->menuUtilsPort->trigger();
        // Relies on the catalog making a formPortSettings under this name; static_cast does not
        // check it.
        auto* form = static_cast<formPortSettings*>(catalog().Form("formPortSettings"));
        EXPECT_TRUE(form->loaded);
        return form;
    }

    static std::string Shown(const QComboBox* list) { return list->currentText().toStdString(); }
    // findText gives -1 for a text the list lacks, and setCurrentIndex(-1) clears the selection.
    // The text must therefore be in the list of the current mode.
    static void Choose(QComboBox* list, const char* text) { list->setCurrentIndex(list->findText(text)); }
};

TEST_F(PortSettings, ShowsThePortMembersWithTheListsOfTheMode)
{
    struct Case {
        const char* commandLine;
        int32_t baud;
        int16_t dataBits;
        const char* parity;
        int32_t vkpBaud;
        const char* baudShown;
        const char* dataBitsShown;
        const char* parityShown;
        const char* vkpShown;
        int baudItems;
        int dataBitsItems;
    };
    // The first row holds values the shorter lists do not offer: 57600 shows as 115200 and 6 data
    // bits as 8. With /EngineerTest the lists have 13 and 5 entries and show both as they are. A
    // parity of "x" or an empty one shows as Even, and a VKP rate of 600 as 115200 in either mode.
    const Case cases[] = {
        {"", 57600, 6, "n", 600, "115200", "8", "None", "115200", 7, 2},
        {"", 4800, 7, "x", 2400, "4800", "7", "Even", "2400", 7, 2},
        {"/EngineerTest", 57600, 6, "O", 600, "57600", "6", "Odd", "115200", 13, 5},
        {"/EngineerTest", 110, 4, "", 14400, "110", "4", "Even", "14400", 13, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + " " + std::to_string(c.baud));
        StartIn(c.commandLine);
        // These values go in between the start and the opening of the window, which fills its
        // lists from the members.
        classComm& port = PrimaryPort();
        port.baudRate = c.baud;
        port.dataBits = c.dataBits;
        port.parityStr = c.parity;
        port.vkpBaudRate = c.vkpBaud;
        port.syncChar = 0xBA;
        port.ignoreDCD = false;
        port.dcdTimeoutTime = 2.5;
        formPortSettings* form = Open();

        EXPECT_EQ(Shown(form->comboPrimaryPortNum), "Com1");
        EXPECT_EQ(Shown(form->comboPrimaryBaudRate), c.baudShown);
        EXPECT_EQ(form->comboPrimaryBaudRate->count(), c.baudItems);
        EXPECT_EQ(Shown(form->comboPrimaryDataBits), c.dataBitsShown);
        EXPECT_EQ(form->comboPrimaryDataBits->count(), c.dataBitsItems);
        EXPECT_EQ(Shown(form->comboPrimaryParity), c.parityShown);
        EXPECT_EQ(Shown(form->comboVkpBaudrate), c.vkpShown);
        EXPECT_EQ(Shown(form->comboPrimaryTxMode), "Buffered with No HS");
        EXPECT_EQ(Shown(form->comboSecondaryPortNum), "Com3");
        EXPECT_EQ(Shown(form->comboSecondaryBaudRate), "19200");
        EXPECT_EQ(Shown(form->comboSecondaryStopBits), "2");
        EXPECT_EQ(Shown(form->comboSecondaryDtrEnable), "Yes");
        EXPECT_EQ(Shown(form->comboSecondaryTxMode), "Buffered with RTS/CTS HS");
        // The character is shown in hexadecimal digits: 0xBA, decimal 186, reads BA.
        EXPECT_EQ(form->textSyncChar->Text().toStdString(), "BA");
        EXPECT_DOUBLE_EQ(form->textDcdTimeout->NumVal(), 2.5);

        const bool engineer = EngineerMode;
        const QWidget* advanced = form->frameAdvancedSettings;
        EXPECT_EQ(form->tabPortSettings->currentIndex(), 0);
        EXPECT_EQ(form->tabPortSettings->isTabEnabled(2), engineer);
        // isEnabledTo(advanced) leaves the frame's own state out. The frame is disabled while the
        // first tab is selected, so a plain isEnabled would be false in both modes.
        EXPECT_EQ(form->checkIgnoreDCD->isEnabledTo(advanced), engineer);
        EXPECT_EQ(form->textDcdTimeout->TextEntry()->isEnabledTo(advanced), engineer);
        EXPECT_EQ(form->textSyncChar->TextEntry()->isEnabledTo(advanced), engineer);

        // The frames follow the selected tab; Swap goes with the Advanced tab.
        EXPECT_TRUE(form->framePrimaryComPort->isEnabled());
        EXPECT_FALSE(form->frameSecondaryComPort->isEnabled());
        EXPECT_FALSE(advanced->isEnabled());
        // Outside engineer mode tab 2 is disabled, so that run selects tab 1 and expects the
        // secondary frame instead.
        form->tabPortSettings->setCurrentIndex(engineer ? 2 : 1);
        EXPECT_FALSE(form->framePrimaryComPort->isEnabled());
        EXPECT_EQ(form->frameSecondaryComPort->isEnabled(), !engineer);
        EXPECT_EQ(advanced->isEnabled(), engineer);
        // isVisibleTo(form) asks whether the button would be seen with the form shown, so the
        // answer does not depend on the state of the form itself.
        EXPECT_EQ(form->buttonSwap->isVisibleTo(form), !engineer);
        if (engineer) {
            // ignoreDCD was set to false above, so the first click checks the box and disables the
            // timeout, and the second click gives it back.
            form->checkIgnoreDCD->click();
            EXPECT_FALSE(form->textDcdTimeout->Enabled());
            form->checkIgnoreDCD->click();
            EXPECT_TRUE(form->textDcdTimeout->Enabled());
        }
        form->tabPortSettings->setCurrentIndex(0);
        EXPECT_TRUE(form->buttonSwap->isVisibleTo(form));
        EXPECT_TRUE(Close());
        // The old main window goes before the next case starts the program anew in its own mode.
        main.reset();
    }
}

TEST_F(PortSettings, OkWritesTheMembersAndReopensOnlyTheOpenPorts)
{
    StartIn("/EngineerTest");
    // Two different values show whose advanced settings the window holds: OK writes 0x11 to both
    // ports, and the 0x22 is gone afterwards.
    PrimaryPort().syncChar = 0x11;
    SecondaryPort().syncChar = 0x22;
    formPortSettings* form = Open();
    Choose(form->comboPrimaryPortNum, "Com5");
    Choose(form->comboPrimaryBaudRate, "57600");
    Choose(form->comboPrimaryParity, "Odd");
    Choose(form->comboPrimaryTxMode, "Sync/Esc with Flow Control HS");
    Choose(form->comboSecondaryDataBits, "5");
    Choose(form->comboSecondaryDtrEnable, "No");
    // Lower-case hexadecimal digits are accepted: 7f is stored as 0x7F.
    form->textEscChar->SetText(QStringLiteral("7f"));
    form->textCtsTimeout->SetText(QStringLiteral("3.25"));
    Choose(form->comboVkpBaudrate, "38400");
    // Emptied just before OK, so that a PortOpen found later belongs to the reopening and not to
    // the start.
    primary->sets.clear();
    form->buttonOK->click();

    const classComm& p = PrimaryPort();
    const classComm& s = SecondaryPort();
    EXPECT_EQ(p.portNumber, 5);
    EXPECT_EQ(p.baudRate, 57600);
    EXPECT_EQ(p.parityStr, "O");
    EXPECT_EQ(p.txModeValue, 4);
    // Members of the secondary port that the test did not edit come back unchanged through the
    // lists: Com3 and Even.
    EXPECT_EQ(s.portNumber, 3);
    EXPECT_EQ(s.dataBits, 5);
    EXPECT_EQ(s.parityStr, "E");
    EXPECT_FALSE(s.dtrEnabled);
    for (const classComm* port : {&p, &s}) {
        EXPECT_EQ(port->syncChar, 0x11); // the primary's advanced values go to both
        EXPECT_EQ(port->escChar, 0x7F);
        EXPECT_DOUBLE_EQ(port->ctsTimeoutTime, 3.25);
        EXPECT_EQ(port->vkpBaudRate, 38400);
    }
    // The forced primary port reopened on its new number, with its forced format.
    EXPECT_TRUE(p.comPortOpen);
    EXPECT_TRUE(primary->open);
    EXPECT_EQ(primary->portNumber, 5);
    // The members now say 57600 and O, yet the control runs at 9600,n,8,1: OK changes the stored
    // settings, while the forced format is the one the port opens with.
    EXPECT_EQ(primary->settings, "9600,n,8,1");
    EXPECT_FALSE(primary->SetsOf({"PortOpen"}).empty());
    // The port was closed before OK, and writing its members must not open it.
    EXPECT_FALSE(s.comPortOpen);
    EXPECT_FALSE(secondary->open);
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com5 / Com3"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PortSettings, EqualPortNumbersAreRefusedAndChangeNothing)
{
    StartIn("");
    formPortSettings* form = Open();
    // Com3 is the number the secondary port already has, so this choice makes the two equal.
    Choose(form->comboPrimaryPortNum, "Com3");
    Choose(form->comboPrimaryBaudRate, "1200");
    // Cleared so that the empty list checked below means the refusal left the control alone,
    // without closing and reopening it.
    primary->sets.clear();
    form->buttonOK->click();

    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Primary and Secondary Com Ports must be different!");
    EXPECT_EQ(messages.messages[0].title, "Port Number Error");
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(PrimaryPort().portNumber, 1);
    EXPECT_EQ(PrimaryPort().baudRate, 9600);
    EXPECT_TRUE(PrimaryPort().comPortOpen);
    EXPECT_TRUE(primary->sets.empty());
    EXPECT_TRUE(form->loaded);
    EXPECT_EQ(Shown(form->comboPrimaryBaudRate), "1200"); // the edits stay

    // Swap in the window, then Cancel: nothing changes.
    form->buttonSwap->click();
    // Both lists stood at Com3, so the numbers look the same after the swap; the rates of 1200 and
    // 19200 show that it took place.
    EXPECT_EQ(Shown(form->comboPrimaryPortNum), "Com3");
    EXPECT_EQ(Shown(form->comboSecondaryBaudRate), "1200");
    EXPECT_EQ(Shown(form->comboPrimaryBaudRate), "19200");
    // The button swapped the lists alone, so Cancel leaves the ports with their 19200 and 9600.
    form->buttonCancel->click();
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(SecondaryPort().baudRate, 19200);
    EXPECT_EQ(PrimaryPort().baudRate, 9600);
}

TEST_F(PortSettings, SwapExchangesTheLineSettingsAndKeepsTheForcedPortOpen)
{
    StartIn("/EngineerTest");
    // These members differ between the ports but take no part in the swap: afterwards the primary
    // still has sync character 0x11 and the secondary still has VKP rate 4800.
    PrimaryPort().syncChar = 0x11;
    SecondaryPort().syncChar = 0x22;
    PrimaryPort().vkpBaudRate = 2400;
    SecondaryPort().vkpBaudRate = 4800;
    formPortSettings* form = Open();
    ChildForm* active = catalog().Form("formTestActive");
    active->Show();
    ASSERT_EQ(main->ActiveForm(), active);
    const int activationsBefore = static_cast<ActivationCounter*>(active)->activations;

    main->menuUtilsSwapPorts->trigger();

    const classComm& p = PrimaryPort();
    const classComm& s = SecondaryPort();
    EXPECT_EQ(p.portNumber, 3);
    EXPECT_EQ(p.baudRate, 19200);
    EXPECT_EQ(p.dataBits, 7);
    EXPECT_EQ(p.parityStr, "E");
    EXPECT_EQ(p.stopBits, 2);
    EXPECT_TRUE(p.dtrEnabled);
    EXPECT_EQ(p.txModeValue, 3);
    EXPECT_EQ(s.portNumber, 1);
    EXPECT_EQ(s.baudRate, 9600);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parityStr, "n");
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_FALSE(s.dtrEnabled);
    EXPECT_EQ(s.txModeValue, 1);
    EXPECT_EQ(p.syncChar, 0x11);
    EXPECT_EQ(s.vkpBaudRate, 4800);

    EXPECT_TRUE(p.comPortOpen);
    // The number follows the swapped member from 1 to 3, while the line format does not follow the
    // swapped rate of 19200.
    EXPECT_EQ(primary->portNumber, 3);
    EXPECT_EQ(primary->settings, "9600,n,8,1"); // still forced
    EXPECT_FALSE(s.comPortOpen);
    EXPECT_FALSE(secondary->open);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com3 / Com1"));
    EXPECT_EQ(Shown(form->comboPrimaryPortNum), "Com3"); // the open window shows the swap
    // The swap runs the Form_Activate of the active child exactly once, although that window was
    // active already.
    EXPECT_EQ(static_cast<ActivationCounter*>(active)->activations, activationsBefore + 1);

    // Swapping again restores the first assignment; without a child window
    // it completes without a message.
    ASSERT_TRUE(catalog().UnloadAll(UnloadMode::Code));
    // Called directly here, with the windows unloaded, so there is no active form to activate. The
    // numbers 3 and 1 go back to 1 and 3.
    SwapPorts();
    EXPECT_EQ(PrimaryPort().portNumber, 1);
    EXPECT_EQ(SecondaryPort().portNumber, 3);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com1 / Com3"));
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
} // namespace zelt
