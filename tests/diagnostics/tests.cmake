# The diagnostics: explanations and suggestions need no display.
tavrel_gtest_program(tavrel_diagnostics_tests diagnostics tavrel_diagnostics)
