(deffunction f (?a $?r) (+ ?a 1))
(f 1 2 3)
(defglobal ?*x* = (* 6 7))
?*x*
