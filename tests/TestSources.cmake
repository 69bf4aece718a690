# The test programs' sources, one list for both systems: tests/CMakeLists.txt
# builds them on Linux, tests/windows/CMakeLists.txt with MinGW for Wine.
# Each list names what both build, then what only LINUX or only WINDOWS
# builds, each with its reason. Single tests that one system leaves out are
# in tests/windows/CMakeLists.txt (linux_only_tests).

# harvola_test_sources(var BOTH files... LINUX files... WINDOWS files...)
# sets var to this system's files, as paths under tests/.
function(harvola_test_sources var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BOTH;LINUX;WINDOWS")
  if(WIN32)
    set(files ${arg_BOTH} ${arg_WINDOWS})
  else()
    set(files ${arg_BOTH} ${arg_LINUX})
  endif()
  list(TRANSFORM files PREPEND "${HARVOLA_TESTS_DIR}/")
  set(${var} ${files} PARENT_SCOPE)
endfunction()
set(HARVOLA_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

# Real-file fixtures: WAV synthesis, lame and oggenc runs, tag writers,
# processes, privileges and mounts.
harvola_test_sources(harvola_test_support_sources
  BOTH
    support/Fixtures.cpp
    support/FolderContents.cpp
    support/PlaylistInvariant.cpp
    support/SessionHarness.cpp
    support/TaggedLibrary.cpp
    support/WholePlaylist.cpp
  LINUX
    # POSIX powers: mounts, loop devices, privileges, fork and signals
    support/BindMount.cpp
    support/ChildProcessPosix.cpp
    support/DiskImage.cpp
    support/LoopDevice.cpp
    support/Privileges.cpp
    support/Process.cpp
    support/RememberedGameFolder.cpp
    support/RunningProgram.cpp
    support/TmpfsMount.cpp
  WINDOWS
    # processes and the remembered folder (the registry) of Windows
    support/win/ChildProcess.cpp
    support/win/ProcessWin.cpp
    support/win/RememberedGameFolderWin.cpp
    support/win/RunningProgramWin.cpp)

# Sources in every format a converting build takes, and the check that a
# copy is the CBR MP3 made from its source: for the engine's and
# harvola-build's tests of builds that convert. Quiet MP3s and their frame
# layout for the tests of the lossless gain change.
harvola_test_sources(harvola_convert_fixtures_sources
  BOTH
    convert/AudioFixtures.cpp
    support/ConvertedTracks.cpp
  LINUX
    # for tests built on Linux only
    convert/HostileFiles.cpp
    support/GainFixtures.cpp)

# The engine's layers and the session, without any window: engine_tests.
harvola_test_sources(harvola_engine_test_sources
  BOTH
    log/StatusLogTest.cpp
    media/AudioRangeTest.cpp
    media/ByteOrderTest.cpp
    media/CodePageTest.cpp
    media/Id3v2HeaderTest.cpp
    media/LocaleCodePagesTest.cpp
    media/TagObjectTest.cpp
    media/TextDecodingTest.cpp
    playlist/ConvertBuildTest.cpp
    playlist/HostileInputTest.cpp
    playlist/InspectionAheadTest.cpp
    playlist/MusicFolderTest.cpp
    playlist/PlaylistBuildTest.cpp
    playlist/TrackVerdictTest.cpp
    platform/FolderLockTest.cpp
    platform/FolderTest.cpp
    session/DataExchangeTest.cpp
    session/DialogSessionTest.cpp
    tracks/RandomizerTest.cpp
    tracks/TrackCollectionTest.cpp
  LINUX
    # tmpfs mounts (full and read-only disks), user "nobody" and permission
    # bits, symbolic links; its fixtures are POSIX throughout
    playlist/FaultTest.cpp
    # an ext4 image on a loop device, broken under a track with debugfs
    media/ReadFailureTest.cpp
    # a tmpfs mount and links at the cache's entries
    playlist/CacheDamageTest.cpp
    # the processors this process may use, set with sched_setaffinity
    playlist/ProcessorCountTest.cpp
    # not built for Windows yet
    media/Mp3GlobalGainEdgeTest.cpp
    media/Mp3GlobalGainTest.cpp
    platform/FileCopyTest.cpp
    platform/FolderErrorsTest.cpp
    session/LeftOutLinesTest.cpp
    session/SystemRefusalTest.cpp
    tracks/TrackListTest.cpp)

# Converting what the game cannot play, against real encoder output
# (ffmpeg, flac, lame), decoded back with FFmpeg: convert_tests.
harvola_test_sources(harvola_convert_test_sources
  BOTH
    convert/AudioProbeTest.cpp
    convert/ConversionCacheTest.cpp
    convert/Mp3ConversionTest.cpp
    convert/SourceTextsTest.cpp
  LINUX
    # not built for Windows yet
    convert/HostileSourceTest.cpp
    convert/LoudnessCacheTest.cpp
    convert/TrackLoudnessTest.cpp)

# harvola-build as a process: cli_tests.
harvola_test_sources(harvola_cli_test_sources
  BOTH
    cli/BuildTargetsTest.cpp
    cli/CommandLineTest.cpp
    cli/ControlCharacterCliTest.cpp
    cli/CrashLeftoversTest.cpp
    cli/HarvolaBuildTest.cpp
    cli/PathArgumentsTest.cpp
    cli/TagLayoutTest.cpp
    cli/WriterLockTest.cpp
  LINUX
    # SIGINT, SIGTERM and SIGKILL sent to a running build
    cli/CrashSafetyTest.cpp
    # SIGKILL and SIGSTOP, and the cache folder found through HOME
    cli/ConvertCliTest.cpp
    # tmpfs mounts, user "nobody" and permission bits, setrlimit, symbolic links
    cli/FaultCliTest.cpp
    # hvq.log as a symbolic link, a FIFO or an immutable file (chattr +i)
    cli/LogFileCliTest.cpp
    # SIGSTOP and SIGCONT, symbolic links swapped in while a run is stopped
    cli/FolderSwapTest.cpp
    # ext4 images on loop devices, mounts, SIGSTOP and SIGCONT
    cli/PowerCutTest.cpp
    # symbolic links, bind and tmpfs mounts, user "nobody" and permission bits
    cli/ResetSafetyTest.cpp
    # a pipe whose reader closes, SIGPIPE
    cli/ClosedOutputCliTest.cpp
    # limits set with setrlimit in the child before exec
    cli/ResourceLimitCliTest.cpp
    # SIGHUP and SIGTERM sent to a running build
    cli/SignalCliTest.cpp
    # the modules harvola-build loads on Linux; Windows links the codecs in
    cli/ConversionModuleTest.cpp
    # not built for Windows yet
    cli/CacheCliTest.cpp
    cli/HostileSourceCliTest.cpp
    cli/LocaleCodePageCliTest.cpp
    cli/LoudnessCliTest.cpp)

# The Qt window, offscreen: ui_tests (Linux only: Windows has its own window).
harvola_test_sources(harvola_qt_test_sources
  LINUX
    qt/BuildInputTest.cpp
    qt/ConvertingWindowTest.cpp
    qt/DialogTemplateTest.cpp
    qt/LinkStaticTest.cpp
    qt/LoudnessWindowTest.cpp
    qt/PathDialogTest.cpp
    qt/PlaylistDlgTest.cpp
    qt/RemoveTracksTest.cpp
    qt/ScreenshotTest.cpp
    qt/UiTestMain.cpp
    qt/WriterLockDlgTest.cpp)
