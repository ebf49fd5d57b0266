; Health and safety monitor: checks readings of a workplace against limits
; and raises warnings and alarms with what to do.
;
; Inputs: (input temperature C) (input co2 PPM) (input noise DB)
; (input hours HOURS-WORKED-TODAY).

(deftemplate alert (slot level) (slot what) (slot action))

(defrule too-hot
   (input temperature ?t&:(> ?t 30))
   =>
   (assert (alert (level (if (> ?t 35) then alarm else warning)) (what heat)
                  (action "Ventilate and give water breaks"))))

(defrule too-cold
   (input temperature ?t&:(< ?t 16))
   =>
   (assert (alert (level warning) (what cold) (action "Heat the room"))))

(defrule stale-air
   (input co2 ?c&:(> ?c 1000))
   =>
   (assert (alert (level (if (> ?c 2000) then alarm else warning)) (what co2)
                  (action "Open windows; check the ventilation"))))

(defrule loud
   (input noise ?n&:(>= ?n 85))
   =>
   (assert (alert (level (if (>= ?n 100) then alarm else warning)) (what noise)
                  (action "Hearing protection is required"))))

(defrule long-shift
   (input hours ?h&:(> ?h 10))
   =>
   (assert (alert (level warning) (what fatigue) (action "End the shift; no machine work"))))

(defrule report
   (declare (salience -10))
   (alert (level ?l) (what ?w) (action ?a))
   =>
   (printout t (upcase ?l) ": " ?w " - " ?a crlf))

(defrule all-clear
   (declare (salience -20))
   (not (alert))
   =>
   (printout t "All readings are within limits." crlf))
