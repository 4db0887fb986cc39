# Run after each link of a test program (cmake -P): lists its tests and
# writes OUT, which CTest reads, with one test for each test suite. The
# suite's tests run one after another in one process of the program, so the
# sanitized program starts and makes its OpenGL context once a suite rather
# than once a test: started test by test, the suites spent most of their time
# starting.
#
# EXE: the test program; WORKDIR: where its tests run; TIMEOUT: the limit of
# one test, in seconds (a suite's limit is that times its tests, at most
# 1,500 s). The end-to-end walks' suites have limits of their own (see below).
execute_process(COMMAND "${EXE}" --gtest_list_tests "--gtest_output=json:${OUT}.json"
                WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error
                TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXE} could not list its tests (${status}): ${error}")
endif()
file(READ "${OUT}.json" list)
file(REMOVE "${OUT}.json")

set(content "")
string(JSON suites LENGTH "${list}" testsuites)
math(EXPR last "${suites} - 1")
foreach(i RANGE ${last})
    string(JSON suite GET "${list}" testsuites ${i} name)
    string(JSON tests GET "${list}" testsuites ${i} tests)
    math(EXPR limit "${TIMEOUT} * ${tests}")
    if(limit GREATER 1500)
        set(limit 1500)
    endif()
    # A fresh build directory has no record of how long each suite took, and
    # CTest starts tests in the order they were added: the end-to-end walks,
    # a minute or more each, would then start last and leave a long tail.
    # Their cost makes them start first, and the other suites by their size.
    # A walk's every step waits for what the screen shows and ends by itself
    # when a program of the test ends, hangs or has spent the step's work
    # (CPU time of a main thread, tests/support/Progress.h), however slow the
    # machine: a limit of the clock would turn only a slow machine red. Its
    # suite's limit follows from those bounds: on an idle machine a walk
    # takes at most 90 s, and the step that fails spends at most the largest
    # bound, kLoad's 240 s of CPU time, some 300 s for a main thread that gets
    # 85 % of a core; times the slowness a slowed run may bring (slow-run -b 12
    # leaves each thread a thirteenth of a core), with room: 16. Whatever else
    # stalls the test program outside its steps is found then.
    set(cost ${tests})
    if(suite MATCHES "Flow$")
        set(cost 1000)
        math(EXPR limit "16 * (90 * ${tests} + 300)")
    endif()
    # The recorded network games: a host and a client, each its own process,
    # play whole games and wait on each other and on the probes that play the
    # recordings back, within a limit of their own that holds at a tenth of
    # the speed and more.
    if(suite STREQUAL "ReplayGame")
        set(limit 1500)
    endif()
    string(APPEND content
        "add_test([=[${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
        "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] "
        "TIMEOUT ${limit} COST ${cost})\n")
endforeach()
file(WRITE "${OUT}" "${content}")
