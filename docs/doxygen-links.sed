# SPDX-License-Identifier: Apache-2.0
# The guide links to its examples' sources by their paths in the tree, which the reference does
# not have: there each such link goes to the reference's page of that file.
s@](examples/\([A-Za-z0-9]*\)\.cpp)@](\1_8cpp.html)@g
