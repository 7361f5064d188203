/*
 * Drives the slices dialog through a scripted host. Each test sets the conversion kind on the job
 * and queues a scripted action under "TSlices". That action fills the reference file, channel
 * count, mask and first channel, then clicks through the dialog's steps. The checks cover the
 * error raised at each step and which step stays shown, the table built from reference and mask,
 * and the pattern kept after an abort. They also cover table checks against channel numbers and
 * files on disk, CURCHAN ordering feeding a full conversion, and the help and limitation dialogs.
 * Results are read from the Program's job and context after the dialog returns.
 */
#include <fitsio.h>

#include <QtTest>

#include <cstdio>

#include "command/slice_set.h"
#include "ui_test_support.h"
#include "ui_tests.h"

namespace kvw::ui::test {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Formats one slice file name from a printf pattern and a number, e.g. ("obs%02d.fits", 3) gives
// "obs03.fits"; snprintf cuts anything past 63 characters.
std::string SliceName(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Writes the CURCHAN keyword into an existing FITS file, which the dialog's CFHT ordering reads to
// place each file in the cube. CFITSIO calls return at once when status is already nonzero, so a
// failed open skips the update and keeps its error. The file is closed only if it was opened, and
// success needs both the update and the close to report zero.
bool AddCurchan(const std::string& path, long channel) {
    fitsfile* file = nullptr;
    int status = 0;
    fits_open_file(&file, path.c_str(), READWRITE, &status);
    fits_update_key(file, TLONG, "CURCHAN", &channel, "channel of the interleaved sequence", &status);
    // A separate close status keeps a close failure from being hidden by, or hiding, an earlier
    // error.
    int closeStatus = 0;
    if (file != nullptr) fits_close_file(file, &closeStatus);
    return status == 0 && closeStatus == 0;
}

// Reads one cell of the channel table; an empty cell has no item, which gives an empty string
// instead of a null dereference.
QString Cell(const QWidget* slices, int row, int column) {
    const QTableWidgetItem* item = Find<QTableWidget>(slices, widget::slices::kChannelTable)->item(row, column);
    return item != nullptr ? item->text() : QString();
}

// Runs the slices dialog alone for a job of the given kind and input code.
void ShowSlices(Program& p, ConversionKind kind, int tin, ScriptedHost::Action action) {
    // Kind and input code go on the job before Exec, and the action is queued under the dialog's
    // name so the host plays it while the dialog runs.
    p.job().conversionKind = kind;
    p.job().tin = tin;
    p.host.Answer("TSlices", std::move(action));
    (void)p.host.Exec(*p.w.slices);
}

// Errors appear in their own message dialog (errorSlice), so the text is read from that window's
// label, not from the slices dialog.
QString SliceError(Program& p) { return Find<QLabel>(p.w.errorSlice, widget::message::kText)->text(); }

}  // namespace

class SlicesDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows for stepMessages: each gives one invalid input and the step (1 or 2) at which the
    // dialog must stop.
    void stepMessages_data();
    void stepMessages();
    void tableFromTheReferenceAndMask();
    void abortKeepsTheLastAcceptedPattern();
    void channelMissingFromTheTable();
    void fileMissingFromTheTable();
    void gridEditsAreTheSliceList();
    void curchanOrderedSetConverts();
    void helpAndLimitationNotice();
};

void SlicesDialogTest::stepMessages_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("step");  // the step the dialog stays at
    // Step 1 rows fail before the mask step opens, so their mask and first channel are never
    // typed. Step 2 rows pass step 1 with YA120212.FIT and 24 channels.
    QTest::newRow("no reference") << "" << "24" << "" << "1" << "Incorrect reference slice file name" << 1;
    QTest::newRow("no channels") << "/data/YA120212.FIT" << "0" << "" << "1" << "Incorrect number of channels" << 1;
    QTest::newRow("channels not a number") << "/data/YA120212.FIT" << "many" << "" << "1"
                                           << "Incorrect number of channels" << 1;
    QTest::newRow("mask of another length") << "/data/YA120212.FIT" << "24" << "YA1202???" << "1"
                                            << "Mask and reference lengths don't fit" << 2;
    QTest::newRow("mask changes a character") << "/data/YA120212.FIT" << "24" << "YB1202??" << "1"
                                              << "Some permanent characters not \"?\" are not preserved" << 2;
    QTest::newRow("mask without ?") << "/data/YA120212.FIT" << "24" << "YA120212" << "1"
                                    << "No \"?\" indicates how to number the channels within the 2D file names" << 2;
    QTest::newRow("two runs of ?") << "/data/YA120212.FIT" << "24" << "Y?12?212" << "1"
                                   << "More than one set of \"?\" is present in the mask" << 2;
    QTest::newRow("negative first channel") << "/data/YA120212.FIT" << "24" << "YA1202??" << "-1"
                                            << "Incorrect first channel number" << 2;
    // With first channel 1 and 100 channels the largest number, 100, needs three digits, one more
    // than the two ? of the mask.
    QTest::newRow("too few ?") << "/data/YA120212.FIT" << "100" << "YA1202??" << "1"
                               << "The number of \"?\" is insufficient to code the largest channel number" << 2;
}

void SlicesDialogTest::stepMessages() {
    QFETCH(QString, reference);
    QFETCH(QString, channels);
    QFETCH(QString, mask);
    QFETCH(QString, first);
    QFETCH(QString, message);
    QFETCH(int, step);
    Program p;
    p.app.Start();
    // An input cube that does not exist, so the channel count field starts empty, as the check
    // below expects.
    p.job().fin = "/nowhere/cube.kv3";
    ShowSlices(p, ConversionKind::k3DSlices, 0, [&](QDialog& slices) {
        QVERIFY(Find<QWidget>(&slices, widget::slices::kMaskStep)->isHidden());
        QVERIFY(Find<QWidget>(&slices, widget::slices::kOrderStep)->isHidden());
        QVERIFY(!Find<QWidget>(&slices, widget::slices::kContinue)->isEnabled());
        QVERIFY(Find<QLineEdit>(&slices, widget::slices::kChannelCount)->text().isEmpty());  // the input cube could not be read
        if (!reference.isEmpty()) {
            // The save answer is queued before the click, because the click asks the host for a
            // file at once. Slices as output take a save answer; slices as input take an open
            // answer, as in the tests further down.
            p.host.AnswerSave(reference);
            QVERIFY(Click(slices, widget::slices::kIndicateReference));
        }
        Find<QLineEdit>(&slices, widget::slices::kChannelCount)->setText(channels);
        QVERIFY(Click(slices, widget::slices::kNextStep));
        // The reference base shown at step 2 is the file name without its directory or extension.
        if (step == 2) {
            QCOMPARE(Find<QLineEdit>(&slices, widget::slices::kReferenceBase)->text(), QString("YA120212"));
            Find<QLineEdit>(&slices, widget::slices::kMask)->setText(mask);
            Find<QLineEdit>(&slices, widget::slices::kFirstChannel)->setText(first);
            QVERIFY(Click(slices, widget::slices::kAcceptMask));
        }
        // Whatever step failed, the dialog stays open at that step and the order step stays
        // hidden. A step 1 failure keeps Next enabled and the mask step hidden, and a step 2
        // failure keeps Accept mask usable.
        QCOMPARE(SliceError(p), message);
        QVERIFY(p.job().errorShown);
        QCOMPARE(Find<QWidget>(&slices, widget::slices::kNextStep)->isEnabled(), step == 1);
        QCOMPARE(Find<QWidget>(&slices, widget::slices::kMaskStep)->isHidden(), step == 1);
        const QWidget* acceptMask = Find<QWidget>(&slices, widget::slices::kAcceptMask);
        // isVisibleTo ignores whether the dialog itself is shown, so this checks only that the
        // mask step containing the button is displayed.
        QCOMPARE(acceptMask->isVisibleTo(&slices) && acceptMask->isEnabled(), step == 2);
        QVERIFY(Find<QWidget>(&slices, widget::slices::kOrderStep)->isHidden());
        QVERIFY(slices.isVisible());
    });
    // Counted after Exec returns: each row raises the error dialog exactly once.
    QCOMPARE(p.host.Count("TError_slice"), 1);
}

void SlicesDialogTest::tableFromTheReferenceAndMask() {
    Program p;
    p.app.Start();
    ShowSlices(p, ConversionKind::k3DSlices, 0, [&](QDialog& slices) {
        p.host.AnswerSave("/data/run/YA120212.FIT");
        QVERIFY(Click(slices, widget::slices::kIndicateReference));
        QCOMPARE(Find<QLabel>(&slices, widget::slices::kReferenceName)->text(), QString("/data/run/YA120212.FIT"));
        Find<QLineEdit>(&slices, widget::slices::kChannelCount)->setText("24");
        QVERIFY(Click(slices, widget::slices::kNextStep));
        Find<QLineEdit>(&slices, widget::slices::kMask)->setText("YA1202??");
        Find<QLineEdit>(&slices, widget::slices::kFirstChannel)->setText("13");
        QVERIFY(Click(slices, widget::slices::kAcceptMask));
        QVERIFY(!Find<QWidget>(&slices, widget::slices::kOrderStep)->isHidden());
        QVERIFY(!Find<QWidget>(&slices, widget::slices::kMask)->isEnabled());
        const auto* grid = Find<QTableWidget>(&slices, widget::slices::kChannelTable);
        QCOMPARE(grid->rowCount(), 24);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("File #"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Filename"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("Chnl #"));
        // The ? positions carry the first channel plus the row: 13 for row 0 and 13 + 23 = 36 for
        // row 23. The channel column counts from 1 whatever the first channel.
        QCOMPARE(Cell(&slices, 0, 1), QString("YA120213.FIT"));
        QCOMPARE(Cell(&slices, 0, 2), QString("1"));
        QCOMPARE(Cell(&slices, 23, 0), QString("24"));
        QCOMPARE(Cell(&slices, 23, 1), QString("YA120236.FIT"));
        QCOMPARE(Cell(&slices, 23, 2), QString("24"));
        QVERIFY(Click(slices, widget::slices::kAcceptTable));  // output slices: nothing to check on disk
        QVERIFY(Click(slices, widget::slices::kContinue));
        QVERIFY(!slices.isVisible());
    });
    // The stored pattern keeps the reference's directory and extension and puts the mask in place
    // of the base name.
    QCOMPARE(p.context().slices.patternText, std::string("/data/run/YA1202??.FIT"));
    QCOMPARE(p.job().nc, 24);
    QCOMPARE(p.job().first, 13);
    // Every queued answer, file answers included, must have been consumed.
    QVERIFY(p.host.AllAnswered());
}

void SlicesDialogTest::abortKeepsTheLastAcceptedPattern() {
    Program p;
    p.app.Start();
    ShowSlices(p, ConversionKind::k3DSlices, 0, [&](QDialog& slices) {
        p.host.AnswerSave("/data/A01.fit");
        QVERIFY(Click(slices, widget::slices::kIndicateReference));
        Find<QLineEdit>(&slices, widget::slices::kChannelCount)->setText("9");
        QVERIFY(Click(slices, widget::slices::kNextStep));
        // No first channel is typed here; the abort comes right after the mask is accepted.
        Find<QLineEdit>(&slices, widget::slices::kMask)->setText("A0?");
        QVERIFY(Click(slices, widget::slices::kAcceptMask));
        QVERIFY(Click(slices, widget::slices::kAbort));
    });
    // The pattern accepted at step 2 survives the abort.
    QCOMPARE(p.context().slices.patternText, std::string("/data/A0?.fit"));
    // A new showing starts again at step 1 and an abort there keeps the pattern.
    ShowSlices(p, ConversionKind::k3DSlices, 0, [](QDialog& slices) {
        QVERIFY(Find<QWidget>(&slices, widget::slices::kNextStep)->isEnabled());
        QVERIFY(Find<QWidget>(&slices, widget::slices::kMaskStep)->isHidden());
        // The reference label is cleared on a new showing, even though the saved pattern is kept.
        QVERIFY(Find<QLabel>(&slices, widget::slices::kReferenceName)->text().isEmpty());
        QVERIFY(Click(slices, widget::slices::kAbort));
    });
    QCOMPARE(p.context().slices.patternText, std::string("/data/A0?.fit"));
}

void SlicesDialogTest::channelMissingFromTheTable() {
    TempDir dir;
    // Five 2 by 2 native images, ch1 to ch5, as slices of the input.
    for (int n = 1; n <= 5; ++n) QVERIFY(WriteImage(dir.Path(SliceName("ch%d.kv2", n)), 0, 2, 2, Ramp(4)));
    Program p;
    p.app.Start();
    ShowSlices(p, ConversionKind::kSlices3D, 0, [&](QDialog& slices) {
        p.host.AnswerOpen(Q(dir.Path("ch1.kv2")));
        QVERIFY(Click(slices, widget::slices::kIndicateReference));
        Find<QLineEdit>(&slices, widget::slices::kChannelCount)->setText("5");
        QVERIFY(Click(slices, widget::slices::kNextStep));
        Find<QLineEdit>(&slices, widget::slices::kMask)->setText("ch?");
        QVERIFY(Click(slices, widget::slices::kAcceptMask));
        // Row 4 should carry channel 5; giving it 7 leaves channel 5 unlisted, so the accept is
        // refused and Continue stays disabled.
        Find<QTableWidget>(&slices, widget::slices::kChannelTable)->item(4, 2)->setText("7");
        QVERIFY(Click(slices, widget::slices::kAcceptTable));
        QCOMPARE(SliceError(p), QString("Channel #5 not mentionned in the \"channel number\" column !"));
        QVERIFY(!Find<QWidget>(&slices, widget::slices::kContinue)->isEnabled());
        // Channel cells are normalised to decimal integers.
        Find<QTableWidget>(&slices, widget::slices::kChannelTable)->item(4, 2)->setText(" 05x");
        QVERIFY(Click(slices, widget::slices::kAcceptTable));
        // " 05x" is read as the integer 5 and written back as "5", which completes channels 1 to
        // 5.
        QCOMPARE(Cell(&slices, 4, 2), QString("5"));
        QVERIFY(Find<QWidget>(&slices, widget::slices::kContinue)->isEnabled());
        QVERIFY(Click(slices, widget::slices::kContinue));
    });
    // Only the first accept raised an error; the second passed.
    QCOMPARE(p.host.Count("TError_slice"), 1);
    // Continue fills the job from the reference image, 2 pixels wide, and takes the channel count
    // as the input cube depth.
    QCOMPARE(p.job().inputLx, 2);
    QCOMPARE(p.job().lx, 2);
    QCOMPARE(p.job().inputLz, 5);
}

void SlicesDialogTest::fileMissingFromTheTable() {
    TempDir dir;
    for (int n = 1; n <= 3; ++n) QVERIFY(WriteImage(dir.Path(SliceName("p%d.kv2", n)), 0, 2, 2, Ramp(4)));
    Program p;
    p.app.Start();
    ShowSlices(p, ConversionKind::kSlices3D, 0, [&](QDialog& slices) {
        p.host.AnswerOpen(Q(dir.Path("p1.kv2")));
        QVERIFY(Click(slices, widget::slices::kIndicateReference));
        Find<QLineEdit>(&slices, widget::slices::kChannelCount)->setText("4");  // one more channel than files
        QVERIFY(Click(slices, widget::slices::kNextStep));
        Find<QLineEdit>(&slices, widget::slices::kMask)->setText("p?");
        QVERIFY(Click(slices, widget::slices::kAcceptMask));
        QVERIFY(Click(slices, widget::slices::kAcceptTable));
        // Only p1 to p3 exist, so the check stops at p4, named without its directory. The status
        // label keeps "Checking existence..." after the failure.
        QCOMPARE(SliceError(p), QString("The file p4.kv2 doesn't exist !"));
        QCOMPARE(Find<QLabel>(&slices, widget::slices::kTableStatus)->text(), QString("Checking existence..."));
        QVERIFY(!Find<QWidget>(&slices, widget::slices::kContinue)->isEnabled());
    });
}

void SlicesDialogTest::gridEditsAreTheSliceList() {
    Program p;
    p.app.Start();
    ShowSlices(p, ConversionKind::k3DSlices, 0, [&](QDialog& slices) {
        p.host.AnswerSave("/data/S1.kv2");
        QVERIFY(Click(slices, widget::slices::kIndicateReference));
        Find<QLineEdit>(&slices, widget::slices::kChannelCount)->setText("3");
        QVERIFY(Click(slices, widget::slices::kNextStep));
        Find<QLineEdit>(&slices, widget::slices::kMask)->setText("S?");
        QVERIFY(Click(slices, widget::slices::kAcceptMask));
        // No accept or continue follows, yet the edited cell is read back from the context's slice
        // list once the dialog returns.
        Find<QTableWidget>(&slices, widget::slices::kChannelTable)->item(1, 1)->setText("renamed.kv2");
    });
    const SliceList& list = p.context().slices;
    // The list has one row more than the three channels: rows[1] holds the first slice, so the
    // edit of table row 1 lands in rows[2].
    QCOMPARE(list.rows.size(), std::size_t{4});
    QCOMPARE(list.rows[1][kSliceFileNameColumn], std::string("S1.kv2"));
    QCOMPARE(list.rows[2][kSliceFileNameColumn], std::string("renamed.kv2"));
    // SlicePath joins the pattern's directory with a row's file name.
    QCOMPARE(SlicePath(list, list.rows[2][kSliceFileNameColumn]), std::string("/data/renamed.kv2"));
}

void SlicesDialogTest::curchanOrderedSetConverts() {
    TempDir dir;
    const int lx = 3, ly = 2;
    // File n holds the value 10 * n everywhere and says it is channel order[n].
    const long order[] = {0, 3, 1, 2};
    for (int n = 1; n <= 3; ++n) {
        const std::string name = dir.Path(SliceName("obs%02d.fits", n));
        // Each file is filled with one constant, 10, 20 or 30, so the cube shows which file fed
        // each channel.
        QVERIFY(WriteImage(name, 2, lx, ly, std::vector<float>(lx * ly, 10.0f * static_cast<float>(n))));
        // obs01 claims channel 3, obs02 channel 1 and obs03 channel 2; order[0] is never read.
        QVERIFY(AddCurchan(name, order[n]));
    }
    const std::string output = dir.Path("ordered.kv3");
    Program p;
    p.app.Start();
    Find<QListWidget>(p.w.main, "ListBox_s3D_input")->setCurrentRow(2);   // FITS slices
    Find<QListWidget>(p.w.main, "ListBox_s3D_output")->setCurrentRow(5);  // native, by channels
    p.host.Answer("TFileBox", [&](QDialog& box) {
        // Select input is clicked with no open-file answer queued; the slices dialog scripted next
        // supplies the input.
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        p.host.AnswerSave(Q(output));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    p.host.Answer("TSlices", [&](QDialog& slices) {
        // The CFHT ordering button is enabled for this FITS slice input.
        QVERIFY(Find<QWidget>(&slices, widget::slices::kCfhtOrdering)->isEnabled());
        p.host.AnswerOpen(Q(dir.Path("obs01.fits")));
        QVERIFY(Click(slices, widget::slices::kIndicateReference));
        Find<QLineEdit>(&slices, widget::slices::kChannelCount)->setText("3");
        QVERIFY(Click(slices, widget::slices::kNextStep));
        Find<QLineEdit>(&slices, widget::slices::kMask)->setText("obs??");
        QVERIFY(Click(slices, widget::slices::kAcceptMask));
        // Ordering copies each file's CURCHAN into the channel column, 3, 1, 2 for obs01 to obs03,
        // and sets cfht on the job.
        QVERIFY(Click(slices, widget::slices::kCfhtOrdering));
        QCOMPARE(p.job().cfht, 1);
        QCOMPARE(Cell(&slices, 0, 2), QString("3"));
        QCOMPARE(Cell(&slices, 1, 2), QString("1"));
        QCOMPARE(Cell(&slices, 2, 2), QString("2"));
        QVERIFY(Find<QLabel>(&slices, widget::slices::kTableStatus)->text().isEmpty());
        QVERIFY(Click(slices, widget::slices::kAcceptTable));
        QVERIFY(Click(slices, widget::slices::kContinue));
    });
    QVERIFY(Click(*p.w.main, "Execute_s3D"));
    // fin is the reference's directory with the mask in place of the base name. first=1 is what
    // the command carries, with no first channel typed.
    QCOMPARE(p.job().commandText, "DIZODIRU s3D tin=3 tout=5 lx=3 ly=2 nc=3 first=1 cfht=1 fin=" +
                                      dir.Path("obs??.fits") + " fout=" + output + " ;");
    QCOMPARE(p.w.executing->Text(ProgressField::kStatus), QString("Terminated"));
    // Channel k of the cube comes from the file whose CURCHAN is k.
    const std::vector<float> cube = ReadAllLines(output);
    QCOMPARE(cube.size(), std::size_t{lx * ly * 3});
    // Channel 0 comes from obs02 (CURCHAN 1, value 20), channel 1 from obs03 (30) and channel 2
    // from obs01 (10), so CURCHAN k lands in cube channel k - 1.
    const float expected[] = {20.0f, 30.0f, 10.0f};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < lx * ly; ++i) QCOMPARE(cube[static_cast<std::size_t>(c * lx * ly + i)], expected[c]);
    }
}

void SlicesDialogTest::helpAndLimitationNotice() {
    TempDir dir;
    const std::string input = dir.Path("cube.kv3");
    QVERIFY(WriteNativeCube(input, 1, 2, 2, 2, Ramp(8)));  // by channels
    Program p;
    p.app.Start();
    // Help in the slices dialog opens THelp_slices exactly once.
    ShowSlices(p, ConversionKind::kSlices3D, 0, [](QDialog& slices) { QVERIFY(Click(slices, widget::slices::kHelp)); });
    QCOMPARE(p.host.Count("THelp_slices"), 1);

    // A cube by channels into the compressed format: the limitation notice.
    Find<QListWidget>(p.w.main, "ListBox_3D3D_input")->setCurrentRow(5);
    Find<QListWidget>(p.w.main, "ListBox_3D3D_output")->setCurrentRow(2);
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        // The output is named "cube." in the test directory.
        p.host.AnswerSave(Q(dir.Path("cube.")));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    // The limitation notice takes the place of the run: the progress window never appears.
    QCOMPARE(p.host.Count("TZyn_limit"), 1);
    QVERIFY(!p.w.executing->isVisible());
}

// Entry point listed in kTestClasses; qExec receives the arguments that follow the class name.
int RunSlicesDialogTest(int argc, char** argv) {
    SlicesDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kvw::ui::test

#include "slices_dialog_test.moc"
#include "ui/widget_names.h"
