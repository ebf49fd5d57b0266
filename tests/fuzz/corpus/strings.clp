(str-format "%5.2f %s %d" 2.5 abc 3)
(sub-string 1 3 "hello")
(str-cat a "b" 1 2.0)
