; comment
(integerp 0x1F) (floatp -e5) "unterminated