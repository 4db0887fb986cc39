# Read by CTest after the discovered tests. A fresh build directory has no
# record of how long each test took, and CTest starts tests in the order they
# were added: the end-to-end walks, a minute or more each, would then start
# last and leave a long tail. Their cost makes them start first; the fuzz
# targets set theirs where they are added. A walk's every step waits for what
# the screen shows, within a limit that holds at a tenth of the speed; the
# walk as a whole gets a limit to match, for two loaded cores run the
# sanitized game and its software renderer several times slower than one
# idle machine.
foreach(test IN LISTS korvanthel_gltests_TESTS)
    if(test MATCHES "Flow\\.")
        set_tests_properties("${test}" PROPERTIES COST 100 TIMEOUT 1200)
    endif()
endforeach()

# The text field tests paste through the display's one clipboard. Run side by
# side on one display, a test that sets it takes it from another between that
# one's setting and its paste, which then reads nothing.
foreach(test IN LISTS korvanthel_gltests_TESTS)
    if(test MATCHES "^Fields\\.")
        set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK display-clipboard)
    endif()
endforeach()
