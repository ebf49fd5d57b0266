; Build UI: designs a small form from what it is for and where it is shown.
;
; Inputs: (input purpose login|search|contact) and (input device desktop|phone).
; Rules pick the fields the form needs, then lay them out one per line on a
; phone or two per line on a desktop, and print the form.

(deftemplate field (slot order) (slot label) (slot kind))

(defrule login-fields
   (input purpose login)
   =>
   (assert (field (order 1) (label "User name") (kind edit)))
   (assert (field (order 2) (label "Password") (kind password)))
   (assert (field (order 3) (label "Sign in") (kind button))))

(defrule search-fields
   (input purpose search)
   =>
   (assert (field (order 1) (label "Find") (kind edit)))
   (assert (field (order 2) (label "Match case") (kind check)))
   (assert (field (order 3) (label "Search") (kind button))))

(defrule contact-fields
   (input purpose contact)
   =>
   (assert (field (order 1) (label "Name") (kind edit)))
   (assert (field (order 2) (label "E-mail") (kind edit)))
   (assert (field (order 3) (label "Message") (kind memo)))
   (assert (field (order 4) (label "Send") (kind button))))

(defrule unknown-purpose
   (input purpose ?p&~login&~search&~contact)
   =>
   (printout t "No form is known for the purpose " ?p "." crlf))

(deffunction widget (?label ?kind)
   (if (eq ?kind button) then (return (str-cat "[ " ?label " ]")))
   (if (eq ?kind check) then (return (str-cat "[x] " ?label)))
   (if (eq ?kind memo) then (return (str-cat ?label ": |..........|")))
   (if (eq ?kind password) then (return (str-cat ?label ": ********")))
   (str-cat ?label ": ________"))

(defrule start-layout
   (declare (salience -10))
   (input device ?device)
   (exists (field))
   =>
   (printout t "Form for a " ?device ":" crlf)
   (assert (next 1) (column 0)))

(defrule place-field
   (declare (salience -20))
   (input device ?device)
   ?n <- (next ?i)
   ?c <- (column ?col)
   (field (order ?i) (label ?l) (kind ?k))
   =>
   (retract ?n ?c)
   (printout t (widget ?l ?k))
   (if (and (eq ?device desktop) (= ?col 0))
      then (printout t "    ") (assert (column 1))
      else (printout t crlf) (assert (column 0)))
   (assert (next (+ ?i 1))))

(defrule finish-layout
   (declare (salience -30))
   ?c <- (column 1)
   =>
   (retract ?c)
   (printout t crlf))
