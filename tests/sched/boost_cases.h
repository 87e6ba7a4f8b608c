// The nine boost commands as the Velo service knows them, written out once
// for the tests that check the table and the events sent from it.
#ifndef CAMSCHED_TESTS_BOOST_CASES_H
#define CAMSCHED_TESTS_BOOST_CASES_H

namespace camsched_test {

struct BoostCase {
    int scene;
    int cmd;
    const char* name;
};

inline constexpr BoostCase kBoosts[] = {
    {0, 4420, "CAMERA_OPEN"},
    {1, 4421, "CAMERA_CLOSE"},
    {2, 4424, "CAMERA_SNAPSHOT_CAPTURE_LEVEL_3"},
    {3, 4426, "CAMERA_THIRD_PARTY_CAPTURE_LEVEL_1"},
    {4, 4429, "CAMERA_THIRD_PARTY_QRSCAN"},
    {5, 4430, "CAMERA_OPEN_THIRD_PARTY"},
    {6, 4431, "CAMERA_CLOSE_THIRD_PARTY"},
    {7, 4432, "CAMERA_BOOST_DEFAULT"},
    {8, 4433, "CAMERA_THIRD_PARTY_QRSCAN_ClOSE"},  // lower-case l
};

}  // namespace camsched_test

#endif  // CAMSCHED_TESTS_BOOST_CASES_H
