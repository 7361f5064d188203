/*
 * Holds the program's fixed texts, each as a constexpr array of string_view lines in an unnamed
 * namespace, and hands them out through accessors that return a span over the array. The arrays
 * have static storage, so the spans and the views inside them stay valid for the whole run, and no
 * text is copied. Each entry is one line, and the line breaks inside a paragraph are part of the
 * data, so rewording a text means rewrapping its lines by hand to keep the widths even.
 */
#include "ui/program_texts.h"

#include <array>

namespace kvw::ui {
namespace {

using namespace std::string_view_literals;

// Opening presentation of the translator. It covers what the translator converts, gives one line
// for each of its pages (3D to 3D, 2D to 2D, slices in both directions, file parameters, dump and
// modify, macros), and names the three kinds of input file the rest of the package accepts.
constexpr std::array kPresentation = {
    "The KORVAw File Translator allows to convert 2D and 3D files."sv,
    "It reads and writes various data formats : KORVA, FITS, IDL and others."sv,
    "When the type of a file is in doubt, use first the \"File parameters\" page to identify it."sv,
    ""sv,
    "3D --> 3D : converts a data cube into another format or ordering of cube."sv,
    "2D --> 2D : converts an image into another image format."sv,
    "3D --> 2D slices : writes every channel of a cube as a separate 2D file."sv,
    "2D slices --> 3D : builds a cube from a set of 2D files, one per channel."sv,
    "File parameters : identifies a file, lists its parameters and FITS header, searches its mini and maxi."sv,
    "Dump and modify : lists, prints and changes the values of one line or one spectrum."sv,
    "Macros : runs an ASCII file of translation commands in batch, with a log."sv,
    ""sv,
    "The input files of the KORVAw data reduction package are limited to:"sv,
    "   - the KORVAw native formats (extensions KV2 and KV3),"sv,
    "   - the old KORVA / DUVO2 / DUVO3 integer formats (extensions VK2 and VK3),"sv,
    "   - 2D or 3D FITS files, for the display programs only."sv,
    ""sv,
    "This program manages access to network files on other computer disks."sv,
};

// Help for macro files. It covers the two commands, each ended by ";", and the rule that joining
// lines removes their ends, so a line must end with a space or a comma. It lists the transtype
// codes and the type numbers that tin and tout accept. It also says which parameters keep their
// value from one command to the next (lx, ly, nc, a, b) and which return to their default at every
// command (first to 1, cfht to 0). The example chains a directory command and two translations.
constexpr std::array kMacroInstructions = {
    "A macro file is an ASCII file (default extension .KVM) of commands, each ended by \";\"."sv,
    "A command may run over several lines: line ends are removed, so end a line"sv,
    "with a space or a comma."sv,
    ""sv,
    "   DIZODIRU transtype tin=inputtype tout=outputtype fin=filenamein fout=filenameout"sv,
    "            [lx=dimx] [ly=dimy] [nc=nbchan] [first=chan1] [cfht=valcfht]"sv,
    "            [a=facta] [b=factb] ;"sv,
    "   __PARAMS dd=defdir ;"sv,
    "   // any comment ;"sv,
    ""sv,
    "transtype : 3D3D (cube to cube), 2D2D (image to image),"sv,
    "            3Ds (cube to 2D slices), s3D (2D slices to cube)."sv,
    "tin, tout : the type numbers of the lists of the 3D --> 3D page (first line = 0)."sv,
    "            Images and slices use: 0 KORVAw, 1 KORVA old, 3 FITS, 6, 7, 10, 11 raw"sv,
    "            binary or IDL (8, 9, 12, 13 for input slices), 14 FITS -64, 16 FITS 8,"sv,
    "            18 FITS 16, 20 FITS 32, 22 KORVAw Unix."sv,
    "fin, fout : file names, without spaces. For slices, a pattern whose \"?\" stand"sv,
    "            for the channel number, for example /data/B55501??.FIT."sv,
    "lx, ly, nc: dimensions of raw binary inputs; nc is also the number of slices"sv,
    "            of 3Ds and s3D, and lx, ly the size of input slices."sv,
    "first     : number written into the name of the first slice (default 1)."sv,
    "cfht      : 1 to order input FITS slices by their CURCHAN keyword (default 0)."sv,
    "a, b      : normalisation, new value = a * old value + b (default a=1 b=0)."sv,
    "dd        : directory put before the names of the following commands."sv,
    ""sv,
    "Parameters are separated by spaces or commas (not by tabs). lx, ly, nc, a and b"sv,
    "keep their values from one command to the next; first and cfht return to 1 and 0"sv,
    "at every command."sv,
    ""sv,
    "Example:"sv,
    "   __PARAMS dd=/home/obs/night1 ;"sv,
    "   DIZODIRU 3D3D tin=4 tout=0 fin=m33.fits fout=m33.kv3 ;"sv,
    "   DIZODIRU 3Ds tin=0 tout=3 nc=16 fin=m33.kv3 fout=m33_??.fit ;"sv,
    ""sv,
    "The run is recorded in the file KVw_mac.log, in the directory of the macro"sv,
    "file, and in the macro log window. It stops at the first command that fails."sv,
};

// Short description of the file parameters page: detecting a file's type, listing a FITS header,
// editing native parameters and searching for the minimum and maximum.
constexpr std::array kFileParameters = {
    "This function detects the type of an input data file."sv,
    "Structure parameters (dimensions, ordering, ...) are listed as well as the fle comment."sv,
    ""sv,
    "If the file is written in FITS, one can list the header."sv,
    "If the file is written in KORVAw format, one can list and modify the different parameters."sv,
    ""sv,
    "It is also possible to request the search of the minimum and maximum values of the file."sv,
};

// Format reference. For the native format, it gives the layout: the data, then a 128-byte
// parameter block of 32 four-byte words, then a 128-byte comment. It gives the byte offset of each
// parameter for images and for cubes, and the defaults used when a file is made from raw data. It
// explains how the byte order is recognised from the first word. It also describes the old integer
// format with its separate ASCII parameter files, compressed cubes, raw binary arrays and their
// endianness, and FITS.
constexpr std::array kFormatsHelp = {
    "FORMATS HANDLED BY THE KORVAw FILE TRANSLATOR"sv,
    ""sv,
    "1) KORVAw native format (.KV2 images, .KV3 cubes)"sv,
    ""sv,
    "Principle: the values are stored as 32-bit floats, so no precision is lost, followed by their"sv,
    "parameters in the same file. Unlike the old format, no separate parameter file is needed and"sv,
    "undefined pixels keep their value (-3.1E38, the blank value)."sv,
    ""sv,
    "Structure:  data (lx * ly * lz floats)  |  parameter block (128 bytes)  |  comment (128 bytes)"sv,
    ""sv,
    "A cube is ordered by spectra (the lz values of a pixel follow each other; KORVAw default)"sv,
    "or by channels (the whole image of a channel follows the previous one; as FITS)."sv,
    ""sv,
    "Parameter block (32 words of 4 bytes; offsets in bytes from the start of the block):"sv,
    "     0  nbdim   2 image, 3 cube by spectra, -3 cube by channels"sv,
    "     4  id      8 characters of identification"sv,
    "    12  lx      16  ly      20  lz      24  scale (\"/pix)"sv,
    "    28  ix0     32  iy0     36  zoom"sv,
    "   images:  40 modevis   44 thrhld   48 step   52 nbiso   56 pal"sv,
    "   cubes:   40 xl1   44 xil   48 vr0   52 corrv   56 p0   60 xlp0   64 xl0   68 vr1   72 xik"sv,
    "   the other words are 0."sv,
    "Defaults of new files made from raw data: scale 1, zoom 1, p0 793, xlp0 = xl0 = xl1 = 6562.78,"sv,
    "xil 8.28, vr0 = corrv = 0."sv,
    ""sv,
    "Byte order: a file written on a PC holds its first parameter (the number of dimensions, 2, 3 or"sv,
    "-3) in the PC order. When it reads as another number, the file was written on a Unix machine and"sv,
    "every value is swapped on reading. Both orders are read; the output lists offer both."sv,
    ""sv,
    "2) KORVA old format (.VK2 images, .VK3 cubes; DUVO2 / DUVO3)"sv,
    ""sv,
    "The values are 16-bit integers (undefined: -32768). The parameters live in two ASCII files"sv,
    "beside the data: name.%%% for an image and name.%%3 for a cube, holding the dimensions, the"sv,
    "display parameters and the comment, one group per line."sv,
    ""sv,
    "3) Zyn compressed cubes (no extension)"sv,
    ""sv,
    "An ASCII header giving the dimensions and the kind, followed by the values coded as"sv,
    "differences from the previous value. Zyn files are ordered by channels; they convert only"sv,
    "from or to cubes ordered by spectra."sv,
    ""sv,
    "4) Raw binary and IDL files (.DAT, .IDL)"sv,
    ""sv,
    "Plain arrays of 16-bit integers or 32-bit floats without any parameter: the dimensions are"sv,
    "asked when such a file is read. \"PC\" files are little-endian, \"Unix\" files are big-endian;"sv,
    "values are swapped when the order differs from the machine's. In IDL:"sv,
    "     openw, 1, 'cube.dat'  &  writeu, 1, float(cube)  &  close, 1      (writes a PC float file"sv,
    "     on a PC, a Unix one on a Unix workstation; add /swap_endian to get the other order)"sv,
    "     openr, 1, 'cube.dat'  &  a = fltarr(lx, ly, lz)  &  readu, 1, a  &  close, 1"sv,
    ""sv,
    "5) FITS (.FIT, .FITS)"sv,
    ""sv,
    "The Flexible Image Transport System of astronomy: a header of 80-character cards (BITPIX,"sv,
    "NAXIS, NAXIS1..3, ...) ended by END, then the values, big-endian, of BITPIX 8, 16, 32 (integers)"sv,
    "or -32, -64 (floats). Cubes are usually ordered by channels. Every FITS file written by the"sv,
    "translator receives DATAMIN and DATAMAX. Use \"File parameters\" to list a header."sv,
};

// Text of the versions and faults help page.
constexpr std::array kVersionsHelp = {
    "VERSIONS AND BUGS"sv,
    ""sv,
    "Version 2.00"sv,
    ""sv,
    "No fault has been reported so far."sv,
    ""sv,
    "Please report any problem, with the file and the command that show it, to the maintainers"sv,
    "of the KORVAw package (see the About box)."sv,
    ""sv,
    "There is no previous version of this program."sv,
};

// Text of the about box.
constexpr std::array kAbout = {
    "The KORVAw File Translator belongs to the KORVAw data reduction package."sv,
    ""sv,
    "Written by the KVwFT developers for the users of the package."sv,
    "Contact: the maintainers of the KORVAw package."sv,
    ""sv,
    "This program may be freely copied."sv,
    "Updated versions can be fetched from the package's source repository."sv,
};

// Step-by-step help for defining a set of 2D slices: the reference file and channel count, the
// mask whose "?" characters receive the zero-padded channel number, and the editable table of
// channels. Its example follows the rule that the mask needs enough "?" to write first + channels
// - 1. With first channel 1 and 24 channels, the last number is 24, so two "?" suffice; with 100
// channels the last number is 100, which needs three.
constexpr std::array kSlicesHelp = {
    "DEFINITION OF A SET OF 2D SLICES"sv,
    ""sv,
    "1) Slice of reference and number of channels"sv,
    "   Indicate the name of one 2D file of the set (the \"2D slice of reference\"; it can be the"sv,
    "   file of any channel) and the total number of channels. Then go to the next step."sv,
    ""sv,
    "2) Mask"sv,
    "   In the mask, replace by \"?\" the characters of the reference name that hold the channel"sv,
    "   number. The channel number replaces the \"?\", left-padded with \"0\"."sv,
    "   Give the number of the first channel (default 1). There must be enough \"?\" to write"sv,
    "   first + number of channels - 1."sv,
    "   Example: reference B5550101, mask B55501??, first channel 1, 24 channels:"sv,
    "   the files B5550101.FIT to B5550124.FIT. With 100 channels two \"?\" are not enough."sv,
    ""sv,
    "3) Table of the channels"sv,
    "   The table lists every file with its channel number. File names and channel numbers may"sv,
    "   be edited. For interleaved observations, the order of the channels can be read from the"sv,
    "   CURCHAN keyword of the FITS headers (\"Automatic CFHT ordering\", FITS input slices only)."sv,
    "   Accept the table, then continue for execution."sv,
};

// Explains that compressed-cube conversions pair only with cubes ordered by spectra, and describes
// the two successive translations that reach a cube ordered by channels.
constexpr std::array kZynLimitExplanation = {
    "Conversions from and to Zyn compressed files only pair them with cubes ordered by spectra."sv,
    "To reach a cube ordered by channels, translate first into a cube ordered by spectra, then"sv,
    "translate that cube: the two successive translations give the other ordering."sv,
};

}  // namespace

// Each accessor converts its std::array implicitly to a span of const string_view, whose size is
// the array's element count.
std::span<const std::string_view> PresentationLines() { return kPresentation; }
std::span<const std::string_view> MacroInstructionLines() { return kMacroInstructions; }
std::span<const std::string_view> FileParametersLines() { return kFileParameters; }
std::span<const std::string_view> FormatsHelpLines() { return kFormatsHelp; }
std::span<const std::string_view> VersionsHelpLines() { return kVersionsHelp; }
std::span<const std::string_view> AboutLines() { return kAbout; }
std::span<const std::string_view> SlicesHelpLines() { return kSlicesHelp; }
std::span<const std::string_view> ZynLimitExplanationLines() { return kZynLimitExplanation; }

}  // namespace kvw::ui
