#include <gtest/gtest.h>

#include "filesys/status_codes.h"

namespace kvw {
namespace {

struct MessageCase {
    int code;
    const char* text;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.code; }

// Every code with a text of its own, and the families that fill in a number.
const MessageCase kMessages[] = {
    {20, "KVE20 Assign 2D : illegal internal file table number"},
    {21, "KVE21 Assign 2D : cannot allocate comment array memory"},
    {22, "KVE22 Assign 2D : cannot allocate file name array memory"},
    {25, "KVE25 Assign 2D : destination file not opened"},
    {30, "KVE30 Assign 3D : illegal internal file table number"},
    {31, "KVE31 Assign 3D : cannot allocate comment array memory"},
    {32, "KVE32 Assign 3D : cannot allocate file name array memory"},
    {35, "KVE error 35"},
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
    {171, "KVE171 Read parameters : line 1 of the %%% file corrupted"},
    {172, "KVE171 Read parameters : line 2 of the %%% file corrupted"},
    {174, "KVE171 Read parameters : line 4 of the %%% file corrupted"},
    {175, "KVE175 Read parameters : line 1 of the %%3 file corrupted"},
    {179, "KVE175 Read parameters : line 5 of the %%3 file corrupted"},
    {180, "KVE error 180"},
    {181, "KVE181 Read parameters : bitpix is not -32, -64, 8, 16 or 32"},
    {182, "KVE182 Read parameters : not a 2D or 3D FITS file"},
    {191, "KVE191 Write parameters : cannot position the file pointer"},
    {192, "KVE192 Write parameters : cannot write variables"},
    {201, "KVE201 Write parameters : cannot position the file pointer"},
    {202, "KVE202 Write parameters : cannot write comment"},
    {211, "KVE211 Write parameters : cannot write %%% old KORVA parameter file"},
    {214, "KVE211 Write parameters : cannot write %%% old KORVA parameter file"},
    {215, "KVE215 Write parameters : cannot write %%3 old KORVA parameter file"},
    {219, "KVE215 Write parameters : cannot write %%3 old KORVA parameter file"},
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
    // CFITSIO statuses ride above 1000; 1000 itself and anything else is generic.
    {1104, "KVE1000 CFITSIO error 104"},
    {1001, "KVE1000 CFITSIO error 1"},
    {1000, "KVE error 1000"},
    {0, "KVE error 0"},
    {-7, "KVE error -7"},
    {999, "KVE error 999"},
};

class ErrorMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessageTest, GivesTheFixedText) {
    EXPECT_EQ(ErrorMessage(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(AllCodes, ErrorMessageTest, testing::ValuesIn(kMessages),
                         [](const testing::TestParamInfo<MessageCase>& p) {
                             const int code = p.param.code;
                             return code < 0 ? "minus" + std::to_string(-code) : "code" + std::to_string(code);
                         });

}  // namespace
}  // namespace kvw
