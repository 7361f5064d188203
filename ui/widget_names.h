#pragma once

// The object names of the controls that the program's handlers and its tests
// address, by what each control is. The names themselves are those of the
// program's original design, which its handlers are named after
// (BitBtn1Click...) and which scripts driving the windows may rely on.
namespace kvw::ui::widget {

namespace file_box {
inline constexpr char kInputGroup[] = "GroupBox1";
inline constexpr char kInputName[] = "Text1";
inline constexpr char kOutputGroup[] = "GroupBox2";
inline constexpr char kOutputName[] = "Text2";
inline constexpr char kSelectInput[] = "Button1";
inline constexpr char kCreateOutput[] = "Button2";
inline constexpr char kExecute[] = "BitBtn1";
inline constexpr char kQuit[] = "BitBtn2";
}  // namespace file_box

namespace slices {
inline constexpr char kTitle[] = "Label1";
inline constexpr char kReferenceStep[] = "GroupBox1";
inline constexpr char kReferenceName[] = "Text1";
inline constexpr char kIndicateReference[] = "Button1";
inline constexpr char kChannelCount[] = "Edit4";
inline constexpr char kNextStep[] = "Button3";
inline constexpr char kMaskStep[] = "GroupBox2";
inline constexpr char kReferenceBase[] = "Edit1";
inline constexpr char kMask[] = "Edit2";
inline constexpr char kFirstChannel[] = "Edit3";
inline constexpr char kAcceptMask[] = "Button2";
inline constexpr char kOrderStep[] = "GroupBox3";
inline constexpr char kChannelTable[] = "StringGrid1";
inline constexpr char kCfhtOrdering[] = "CheckBox1";
inline constexpr char kTableStatus[] = "Label7";
inline constexpr char kAcceptTable[] = "BitBtn3";
inline constexpr char kAbort[] = "BitBtn1";
inline constexpr char kContinue[] = "BitBtn2";
inline constexpr char kHelp[] = "BitBtn4";
}  // namespace slices

namespace main_window {
inline constexpr char kEnlarge[] = "SpeedButton3";
inline constexpr char kReduce[] = "SpeedButton4";
}  // namespace main_window

namespace dump_page {
inline constexpr char kX[] = "Edit1";  // the line of an image
inline constexpr char kY[] = "Edit2";
}  // namespace dump_page

namespace modify {
inline constexpr char kValues[] = "StringGrid1";
}  // namespace modify

namespace progress {
inline constexpr char kInputFile[] = "Label1";
inline constexpr char kOutputFile[] = "Label2";
inline constexpr char kTranslationType[] = "Label3";
inline constexpr char kMacroCommand[] = "Label4";
inline constexpr char kDimensions[] = "Label5";
inline constexpr char kStatus[] = "Label6";
inline constexpr char kDone[] = "ProgressBar1";
inline constexpr char kDoneSecond[] = "ProgressBar2";
}  // namespace progress

namespace min_max {
inline constexpr char kProgress[] = "ProgressBar1";
}  // namespace min_max

// The error dialogs' message and, in the macro error dialog, its second line.
namespace message {
inline constexpr char kText[] = "Label1";
inline constexpr char kSecondLine[] = "Label3";
}  // namespace message

namespace text_windows {
inline constexpr char kFitsHeaderCards[] = "RichEdit1";
inline constexpr char kMacroLog[] = "RichEdit1";
inline constexpr char kHelpPages[] = "PageControl1";
inline constexpr char kSlicesHelpText[] = "Memo1";
}  // namespace text_windows

}  // namespace kvw::ui::widget
