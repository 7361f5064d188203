/*
 * Turns a status code into the text shown to the user. Codes that stand for a numbered line or a
 * family of write failures are handled by range first, then the fixed table is looked up, then
 * codes above kFitsStatusBase are shown as CFITSIO statuses, and anything else gets a generic text
 * holding the number.
 */
#include "filesys/status_codes.h"

#include <cstdio>
#include <map>

namespace kvw {
namespace {

// One text per code. The texts naming the parameter-file suffixes keep their
// percent signs literally: they are shown, never used as printf formats.
const std::map<int, const char*> kFixedTexts = {
    {20, "KVE20 Assign 2D : illegal internal file table number"},
    {21, "KVE21 Assign 2D : cannot allocate comment array memory"},
    {22, "KVE22 Assign 2D : cannot allocate file name array memory"},
    {25, "KVE25 Assign 2D : destination file not opened"},
    {30, "KVE30 Assign 3D : illegal internal file table number"},
    {31, "KVE31 Assign 3D : cannot allocate comment array memory"},
    {32, "KVE32 Assign 3D : cannot allocate file name array memory"},
    {40, "KVE40 Open file : illegal internal file table number"},
    {41, "KVE41 Open file : cannot open file"},
    {42, "KVE42 Open file : cannot get file length"},
    {43, "KVE43 Open file : cannot first close file"},
    {44, "KVE44 Open file : cannot reopen file"},
    {45, "KVE45 Open file : file type is not the expected one"},
    {46, "KVE46 Open file : cannot read the Zyn header"},
    {47, "KVE47 Open file : XYZ dimensions disagree with requested"},
    {48, "KVE48 Open file : file shorter than its header says"},
    {50, "KVE50 Create file : illegal internal file table number"},
    {51, "KVE51 Create file : cannot delete previous existing file"},
    {52, "KVE52 Create file : cannot create file"},
    {53, "KVE53 Create file : 3-D DUVO3 channel/channel files not allowed"},
    {60, "KVE60 Close file : illegal internal file table number"},
    {61, "KVE61 Close file : cannot delete file as requested"},
    {80, "KVE80 Write 2D : illegal internal file table number"},
    {81, "KVE81 Write 2D : cannot position the file pointer"},
    {82, "KVE82 Write 2D : cannot write data"},
    {90, "KVE90 Read 2D : illegal internal file table number"},
    {91, "KVE91 Read 2D : cannot position the file pointer"},
    {92, "KVE92 Read 2D : cannot read data"},
    {99, "KVE99 Rewind : cannot position the file pointer"},
    {100, "KVE100 Read 3D : illegal internal file table number"},
    {101, "KVE101 Read 3D : cannot position the file pointer"},
    {102, "KVE102 Read 3D : cannot read data"},
    {103, "KVE103 Read 3D : file is not ordered by spectra (Z*X*Y)"},
    {110, "KVE110 Write 3D : illegal internal file table number"},
    {111, "KVE111 Write 3D : cannot position the file pointer"},
    {112, "KVE112 Write 3D : cannot write data"},
    {113, "KVE113 Write 3D : file is not ordered by spectra (Z*X*Y)"},
    {151, "KVE151 Read parameters : cannot position the file pointer"},
    {152, "KVE152 Read parameters : cannot read variables"},
    {153, "KVE153 Read parameters : dimensions incoherent with assign"},
    {161, "KVE161 Read parameters : cannot position the file pointer"},
    {162, "KVE162 Read parameters : cannot read comment"},
    {170, "KVE170 Read parameters : cannot close parameter file"},
    {181, "KVE181 Read parameters : bitpix is not -32, -64, 8, 16 or 32"},
    {182, "KVE182 Read parameters : not a 2D or 3D FITS file"},
    {191, "KVE191 Write parameters : cannot position the file pointer"},
    {192, "KVE192 Write parameters : cannot write variables"},
    {201, "KVE201 Write parameters : cannot position the file pointer"},
    {202, "KVE202 Write parameters : cannot write comment"},
    {232, "KVE232 Write parameters : cannot create old KORVA parameter file %%%/%%3"},
    {233, "KVE233 Parameters : cannot open old KORVA parameter file %%%/%%3"},
    {234, "KVE234 Write parameters : filename has no extension (no \".\""},
    {241, "KVE241 Get 2D parameters : last internal file number not free"},
    {242, "KVE242 Get 2D parameters : not a 2D file"},
    {251, "KVE251 Get 3D parameters : last internal file number not free"},
    {252, "KVE252 Get 3D parameters : not a 3D file"},
    {260, "KVE260 Read parameters : illegal internal file table number"},
    {270, "KVE270 Write parameters : illegal internal file table number"},
    {280, "KVE280 Modify FITS parameters : illegal internal file number"},
    {290, "KVE290 Modify parameters : illegal internal file number #1"},
    {291, "KVE291 Get file type : last internal file number not free"},
    {292, "KVE292 Get file type : cannot get file length"},
    {293, "KVE293 Get file type : cannot identify the data file type"},
    {500, "KVE500 Memory space ? cannot allocate buffer array memory"},
    {501, "KVE501 Cannot create the temporary ordering file"},
    {502, "KVE502 Cannot write onto the temporary ordering file"},
    {503, "KVE503 Cannot read from the temporary ordering file"},
    {504, "KVE504 Error writing compressed file"},
    {510, "KVE510 Error opening the macro command file"},
    {1412, "KVE1412 FITS overflow : data value exceeds depth of coding"},
};

// Puts the number in decimal between the two texts by plain concatenation, with no printf
// formatting, so the percent signs in the texts stay exactly as written.
std::string WithNumber(const char* prefix, int number, const char* suffix) {
    return prefix + std::to_string(number) + suffix;
}

}  // namespace

std::string ErrorMessage(int code) {
    if (code >= 171 && code <= 174) {
        return WithNumber("KVE171 Read parameters : line ", code - 170, " of the %%% file corrupted");
    }
    if (code >= 175 && code <= 179) {
        return WithNumber("KVE175 Read parameters : line ", code - 174, " of the %%3 file corrupted");
    }
    // Every code of 211 to 214, and of 215 to 219 below, gets one shared text with no line number,
    // headed by its range's first code.
    if (code >= 211 && code <= 214) {
        return "KVE211 Write parameters : cannot write %%% old KORVA parameter file";
    }
    if (code >= 215 && code <= 219) {
        return "KVE215 Write parameters : cannot write %%3 old KORVA parameter file";
    }
    // The ranges above hold no code of the table, so their order against this lookup does not
    // matter; the table does come before the CFITSIO branch, so 1412 keeps its own text whatever
    // kFitsStatusBase is.
    if (auto it = kFixedTexts.find(code); it != kFixedTexts.end()) {
        return it->second;
    }
    // Undoes the offset FitsResult adds: kFitsStatusBase plus 104 shows as "KVE1000 CFITSIO error
    // 104". A code equal to kFitsStatusBase itself falls through to the generic text.
    if (code > kFitsStatusBase) {
        return WithNumber("KVE1000 CFITSIO error ", code - kFitsStatusBase, "");
    }
    // Every other code, 0 and negative ones included, shows as "KVE error " followed by the
    // number, for example "KVE error 7".
    return WithNumber("KVE error ", code, "");
}

}  // namespace kvw
